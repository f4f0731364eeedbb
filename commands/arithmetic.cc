/*
 * Carries out the runtime's arithmetic commands, with every result wrapped to 32 bits. SOMA and
 * the compiled add change the number at the end of a variable's text. SUBTRAI, MULTIPLICA and
 * DIVIDE need the whole variable to be a number and store the result as one. Each command reads a
 * variable and then a value from its arguments.
 */
#include "commands/arithmetic.h"

#include <charconv>
#include <limits>
#include <optional>

#include "console/talking_console.h"
#include "text/cp1252.h"
#include "engine/readers.h"
#include "text/text.h"

namespace tamiral {

namespace {

// Keeps the low 32 bits as two's complement: 2147483647 + 1 becomes -2147483648.
int32_t wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

std::optional<int32_t> takeNumber(Runtime& rt, std::string_view& args) {
  std::string scratch;
  std::optional<std::string_view> value = takeValueView(rt.vars, args, scratch);
  // A missing value, or one that toInt rejects, gives no number.
  return value ? toInt(*value) : std::nullopt;
}

// SUBTRAI, MULTIPLICA and DIVIDE: v must hold a number; text left after the
// value fails the command after v has changed.
bool operate(Runtime& rt, std::string_view args, char op) {
  std::optional<VarSlot> slot = takeVariable(rt.vars, args);
  if (!slot || args.empty()) return false;
  std::optional<int32_t> current = rt.vars.number(*slot);
  if (!current) current = toInt(rt.vars.get(*slot));
  if (!current) return false;
  std::optional<int32_t> operand = takeNumber(rt, args);
  if (!operand) return false;
  int64_t result = 0;
  // Computing in 64 bits keeps the exact result until the wrap: 65536 * 65536 is 4294967296, which
  // is stored as 0.
  if (op == '-') {
    result = int64_t{*current} - *operand;
  } else if (op == '*') {
    result = int64_t{*current} * *operand;
  } else if (*operand == 0) {
    // The variable keeps its old value.
    rt.console.writeLineAndSpeak("Divisão por zero"_cp);
    return false;
  } else {
    result = int64_t{*current} / *operand;  // -2147483648 / -1 wraps back to itself
  }
  rt.vars.setNumber(*slot, wrap(result));
  return args.empty();
}

}  // namespace

// The tail is the trailing digits plus one minus sign before them. "item9" with 3 gives "item12".
// A text with no digits gets the sum appended, so "abc" with 5 gives "abc5". A digit tail that
// toInt rejects fails and leaves the text unchanged.
bool addToTrailingNumber(std::string& text, int32_t amount) {
  size_t tailStart = text.size();
  while (tailStart > 0 && isDigit(text[tailStart - 1])) --tailStart;
  if (tailStart > 0 && text[tailStart - 1] == '-') --tailStart;
  std::string_view tailText = std::string_view(text).substr(tailStart);
  std::optional<int32_t> tail = toInt(tailText);
  if (!tail && tailText.find_first_of("0123456789") != std::string_view::npos) return false;
  char digits[16];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, wrap(int64_t{tail.value_or(0)} + amount));
  (void)error;  // 16 characters hold every 32-bit value
  size_t length = static_cast<size_t>(end - digits);
  if (length == tailText.size()) {
    text.replace(tailStart, length, digits, length);  // same length: no reallocation, no move
  } else {
    text.resize(tailStart);
    text.append(digits, length);
  }
  return true;
}

bool cmdSoma(Runtime& rt, std::string_view args) {
  std::optional<VarSlot> slot = takeVariable(rt.vars, args);
  if (!slot || args.empty()) return false;
  std::optional<int32_t> amount = takeNumber(rt, args);
  if (!amount) return false;
  return addToTrailingNumber(rt.vars.text(*slot), *amount);
}

// Unlike cmdSoma, a variable held as a number is added to directly, without going through its
// text.
bool addCompiled(Runtime& rt, const CompiledValue& target, const CompiledValue& amount) {
  VarSlot slot = slotOf(rt.vars, target);
  std::optional<int32_t> added = valueNumber(rt.vars, amount);
  if (!added) return false;
  // A plain integer's trailing number is all of it.
  if (std::optional<int32_t> current = rt.vars.number(slot)) {
    rt.vars.setNumber(slot, wrap(int64_t{*current} + *added));
    return true;
  }
  return addToTrailingNumber(rt.vars.text(slot), *added);
}

bool cmdSubtrai(Runtime& rt, std::string_view args) { return operate(rt, args, '-'); }
bool cmdMultiplica(Runtime& rt, std::string_view args) { return operate(rt, args, '*'); }
bool cmdDivide(Runtime& rt, std::string_view args) { return operate(rt, args, '/'); }

}  // namespace tamiral
