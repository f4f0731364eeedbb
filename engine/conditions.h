// The condition of SE and ENQUANTO: [NÃO] left operator right, or
// [NÃO] left EM [list]. Texts compare without regard to case and digit
// strings by value, except for the exact operators.
#pragma once

#include <string>
#include <string_view>

#include "engine/readers.h"
#include "runtime/runtime.h"

namespace tamiral {

struct Condition {
  bool readOk = false;
  bool holds = false;
};

// Reads a condition from the start of text; on success text holds what
// follows it, blanks removed from both ends.
Condition readCondition(Runtime& rt, std::string_view& text);

// A condition read once from a line's text. Operands that are expressions
// are not compiled: their extent depends on the values they meet.
struct CompiledCondition {
  bool negated = false;
  CompiledValue left;
  int op = 0;  // the operator, as conditions.cc numbers them
  CompiledValue right;   // unless the operator is EM
  std::string listName;  // EM
};
// Reads a condition as readCondition does, leaving text at what follows.
// Nullopt when readCondition would fail on the text whatever the values, or
// when an operand is an expression.
std::optional<CompiledCondition> compileCondition(std::string_view& text);
// What readCondition gives on the text the condition was compiled from.
Condition evaluateCondition(Runtime& rt, const CompiledCondition& condition);

// Orders two operands as the comparison operators see them: folded, and
// digit strings zero-padded to 21 characters. Negative, zero or positive.
int compareNormalised(std::string_view left, std::string_view right);

}  // namespace tamiral
