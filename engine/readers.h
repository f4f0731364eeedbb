// The token readers every handler uses to consume its argument text from the
// left. Each takes the remaining text by reference and, on success, leaves it
// holding what follows, blanks removed from both ends (takeListName excepted).
// On failure the remaining text is unspecified; readers write no message.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/variables.h"

namespace tamiral {

// A destination variable: $name or a single letter not followed by a letter
// or digit.
std::optional<VarSlot> takeVariable(VariableStore& vars, std::string_view& text);

// One value: a number literal as written, a quoted text ("" inside is one
// quote), a $name or letter variable, or an integer expression in parentheses.
std::optional<std::string> takeValue(VariableStore& vars, std::string_view& text);

// The same value without copying it: a view into the argument text, into the
// variable's text (valid until that variable changes), or into scratch when
// the value had to be built.
std::optional<std::string_view> takeValueView(VariableStore& vars, std::string_view& text, std::string& scratch);

// What one value is, read without looking at any variable: the tokens
// takeValueView reads. An expression's extent is known only once it is
// evaluated, so its token leaves the text at the '('.
struct ValueToken {
  enum class Kind { kText, kNamed, kLetter, kExpression };
  Kind kind = Kind::kText;
  std::string_view text;  // kText: the value (maybe in scratch); kNamed: the name as written
  VarSlot slot = 0;       // kLetter
};
std::optional<ValueToken> takeValueToken(std::string_view& text, std::string& scratch);
// The token of takeVariable: kNamed or kLetter.
std::optional<ValueToken> takeVariableToken(std::string_view& text);

// A $name folded as variable names are: ASCII letters to upper case.
std::string foldedVariableName(std::string_view name);

// A value token read once from a line's text and kept: a literal's text
// owned and its number worked out, a $name folded. Resolving it gives what
// takeValueView and takeVariable give for the same text.
struct CompiledValue {
  ValueToken::Kind kind = ValueToken::Kind::kText;
  std::string text;               // kText: the value; kNamed: the folded name
  VarSlot slot = 0;               // kLetter
  std::optional<int32_t> number;  // kText: toInt of the value
  // kText: the value of a digit string of 1 to 18 digits (conditions
  // compare such strings by value).
  std::optional<uint64_t> digits;
};
// Nullopt when the text path would fail here, or for an expression.
std::optional<CompiledValue> compileValue(std::string_view& text);
std::optional<CompiledValue> compileVariable(std::string_view& text);

// A variable's slot (kNamed or kLetter), registering a name met first here.
VarSlot slotOf(VariableStore& vars, const CompiledValue& value);
std::string_view valueText(VariableStore& vars, const CompiledValue& value);
// toInt of the value, without parsing a variable set from a number.
std::optional<int32_t> valueNumber(VariableStore& vars, const CompiledValue& value);

// A handle #d followed by a space or the end; gives the digit 0-9.
std::optional<int> takeHandle(std::string_view& text);

// A list name in square brackets; the text after ']' is not trimmed.
std::optional<std::string> takeListName(std::string_view& text);

// A final '&' (each command says what it means): removed with the blanks
// before it; true when it was there.
bool takeTrailingMark(std::string_view& text);

}  // namespace tamiral
