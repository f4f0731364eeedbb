/*
 * Evaluates integer expressions with + - * /, unary minus, parentheses, decimal literals and
 * variables named by one letter or by $ and a name. A recursive descent over expression, term and
 * factor reads directly from the caller's string_view, which is left just past what was consumed.
 * Sums, differences, products and negations wrap modulo 2^64, while literals and variable values
 * are 32-bit. A depth counter bounds the recursion through parentheses and unary minus, and an
 * operator whose operand cannot be read is dropped unless another operator of its level follows
 * it.
 */
#include "engine/expressions.h"

#include <limits>

#include "text/text.h"

namespace tamiral {

namespace {

// Operands that cannot be read after an operator are either a hard error or
// simply absent, in which case the operator is dropped.
enum class Operand { kRead, kAbsent, kError };

// Doing +, - and * on the unsigned form makes overflow wrap modulo 2^64 instead of being
// undefined; wrapped turns the result back into a signed value.
uint64_t bits(int64_t v) { return static_cast<uint64_t>(v); }
int64_t wrapped(uint64_t v) { return static_cast<int64_t>(v); }

class Evaluator {
 public:
  Evaluator(VariableStore& vars, std::string_view& text) : vars_(vars), text_(text) {}

  // Folds additive operators left to right over terms. When the operand after an operator is
  // absent, the operator is dropped and the text stays at that operand: "1 + x" with x not numeric
  // gives 1 and leaves "x". A second additive operator in that spot, as in "1 + + 2", is an error.
  std::optional<int64_t> expression() {
    if (++depth_ > kMaxExpressionDepth) return std::nullopt;
    int64_t value = 0;
    if (term(value) != Operand::kRead) return std::nullopt;
    for (char op = peek(); isAdditive(op); op = peek()) {
      text_.remove_prefix(1);
      int64_t right = 0;
      Operand read = term(right);
      if (read == Operand::kError) return std::nullopt;
      if (read == Operand::kAbsent) {
        if (isAdditive(peek())) return std::nullopt;
        text_ = skipSpaces(text_);
        break;
      }
      value = op == '+' ? wrapped(bits(value) + bits(right)) : wrapped(bits(value) - bits(right));
    }
    --depth_;
    return value;
  }

 private:
  static bool isAdditive(char c) { return c == '+' || c == '-'; }
  static bool isMultiplicative(char c) { return c == '*' || c == '/'; }
  static std::string_view skipSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
  }

  // Skips only spaces, not tabs, and gives '\0' at the end of the text, which matches no operator.
  char peek() {
    text_ = skipSpaces(text_);
    return text_.empty() ? '\0' : text_.front();
  }

  // Works like expression for * and /, returning the value read so far when a trailing operator is
  // dropped. Division truncates toward zero, as C++ does: 7 / -2 gives -3. Dividing by zero is an
  // error.
  Operand term(int64_t& value) {
    Operand first = factor(value);
    if (first != Operand::kRead) return first;
    for (char op = peek(); isMultiplicative(op); op = peek()) {
      text_.remove_prefix(1);
      int64_t right = 0;
      Operand read = factor(right);
      if (read == Operand::kError) return read;
      if (read == Operand::kAbsent) {
        if (isMultiplicative(peek())) return Operand::kError;
        return Operand::kRead;  // the operator is dropped
      }
      if (op == '*') {
        value = wrapped(bits(value) * bits(right));
      } else if (right == 0) {
        return Operand::kError;
      } else if (value == std::numeric_limits<int64_t>::min() && right == -1) {
        value = std::numeric_limits<int64_t>::min();  // wraps, as the product would
      } else {
        value /= right;
      }
    }
    return Operand::kRead;
  }

  // A unary minus whose operand is missing or unreadable is an error, not an absent operand, and
  // so is a parenthesis left unclosed. Any other character starts no operand and is left in place.
  Operand factor(int64_t& value) {
    char c = peek();
    if (isDigit(c)) {
      value = number();
      return Operand::kRead;
    }
    if (c == '-') {
      if (++depth_ > kMaxExpressionDepth) return Operand::kError;
      text_.remove_prefix(1);
      int64_t negated = 0;
      if (factor(negated) != Operand::kRead) return Operand::kError;
      --depth_;
      value = wrapped(0 - bits(negated));
      return Operand::kRead;
    }
    if (c == '(') {
      text_.remove_prefix(1);
      std::optional<int64_t> inner = expression();
      if (!inner || peek() != ')') return Operand::kError;
      text_.remove_prefix(1);
      value = *inner;
      return Operand::kRead;
    }
    if (isAsciiLetter(c) || c == '$') return variable(value);
    return Operand::kAbsent;
  }

  // Digits accumulate modulo 2^32 and the result is read as a signed 32-bit value, so "2147483648"
  // gives -2147483648 and "4294967297" gives 1.
  int64_t number() {
    uint32_t accumulated = 0;
    while (!text_.empty() && isDigit(text_.front())) {
      accumulated = accumulated * 10 + static_cast<uint32_t>(text_.front() - '0');
      text_.remove_prefix(1);
    }
    return static_cast<int32_t>(accumulated);
  }

  // A variable whose text is not a number is an invalid token: it cannot
  // start an operand, and the text is left at it.
  Operand variable(int64_t& value) {
    // Kept so that a variable whose text is not a number leaves the text where the variable began.
    std::string_view start = text_;
    VarSlot slot;
    if (text_.front() == '$') {
      // A $ name runs over letters and digits and is folded to upper case; a $ with no name after
      // it is absent, and the text is not moved.
      size_t length = 1;
      while (length < text_.size() && (isAsciiLetter(text_[length]) || isDigit(text_[length]))) ++length;
      if (length == 1) return Operand::kAbsent;
      std::string name(text_.substr(1, length - 1));
      for (char& ch : name) ch = upperPtChar(ch);
      slot = vars_.namedSlot(name);
      text_.remove_prefix(length);
    } else {
      // Only the single letter is consumed, so in "ab" the operand is a and the text stops at b.
      slot = VariableStore::letterSlot(text_.front());
      text_.remove_prefix(1);
    }
    std::optional<int32_t> number = toInt(vars_.get(slot));
    if (!number) {
      text_ = start;
      return Operand::kAbsent;
    }
    value = *number;
    return Operand::kRead;
  }

  VariableStore& vars_;
  // A reference to the caller's view, so each remove_prefix also advances the caller's text.
  std::string_view& text_;
  int depth_ = 0;
};

}  // namespace

// A new Evaluator for each call, so the depth count starts at zero every time.
std::optional<int64_t> evaluateExpression(VariableStore& vars, std::string_view& text) {
  return Evaluator(vars, text).expression();
}

}  // namespace tamiral
