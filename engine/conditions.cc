/*
 * Reads and evaluates the conditions of SE and ENQUANTO, and defines the ordering their
 * comparisons use. readCondition parses [NÃO] left operator right, or left EM [list], from text
 * and evaluates it in one pass; compileCondition parses the same shape once into a
 * CompiledCondition, and evaluateCondition evaluates it later against current values, taking a
 * numeric shortcut for the six ordering operators when both operands are non-negative digit
 * values. Both paths share takeNegation, takeOperator, compareWith and listMembership, so they
 * read and decide alike.
 */
#include "engine/conditions.h"

#include <algorithm>

#include "text/cp1252.h"
#include "engine/lists.h"
#include "engine/readers.h"
#include "text/text.h"

namespace tamiral {

namespace {

// Digit strings compare by their last 21 characters after zero padding.
constexpr size_t kPaddedDigits = 21;

// True for the empty text as well, so Normalised treats "" as a digit string.
bool allDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return isDigit(c); });
}

// The normalised form, without building it: a digit string is the last 21
// characters of twenty zeros followed by it (all twenty for the empty text);
// any other text is its fold.
class Normalised {
 public:
  explicit Normalised(std::string_view text) : text_(text), digits_(allDigits(text)) {
    if (!digits_) return;
    if (text.size() >= kPaddedDigits) {
      // Longer digit strings keep only their last 21 digits, so "1000000000000000000000007" and
      // "7" come out equal.
      text_ = text.substr(text.size() - kPaddedDigits);
      zeros_ = 0;
    } else {
      // Shorter digit strings get 21 minus their length in leading zeros: "7" gets 20, for size
      // 21; the empty text gets only 20, for size 20, so it orders below "0", which pads to 21.
      zeros_ = text.empty() ? kPaddedDigits - 1 : kPaddedDigits - text.size();
    }
  }
  size_t size() const { return zeros_ + text_.size(); }
  unsigned char at(size_t i) const {
    if (i < zeros_) return '0';
    char c = text_[i - zeros_];
    // Returned as unsigned, so bytes above 0x7F order after ASCII ones.
    return static_cast<unsigned char>(digits_ ? c : upperPtChar(c));
  }

 private:
  std::string_view text_;
  bool digits_;
  size_t zeros_ = 0;
};

enum class Operator { kGreaterEqual, kLessEqual, kExact, kDifferent, kContains, kStartsWith, kEndsWith, kIn,
                      kEqual, kLess, kGreater };

// Recognises the operator at the start of text. Operators sharing a first
// character are tried longest first ("<=" before "<"), so "<=" is never read
// as "<"; operators with different first characters never compete.
bool takeOperator(std::string_view& text, Operator& op) {
  // Past the end gives '\0', which matches no second character, so a one-character operator at the
  // end of the text still reads.
  auto next = [&](size_t at) { return text.size() > at ? text[at] : '\0'; };
  size_t length = 1;
  switch (text.empty() ? '\0' : text.front()) {
    case '>':
      op = next(1) == '=' ? (length = 2, Operator::kGreaterEqual) : Operator::kGreater;
      break;
    case '<':
      op = next(1) == '=' ? (length = 2, Operator::kLessEqual)
           : next(1) == '>' ? (length = 2, Operator::kDifferent)
                            : Operator::kLess;
      break;
    case '=':
      op = next(1) == '=' ? (length = 2, Operator::kExact)
           : next(1) == '*' ? (length = 2, Operator::kStartsWith)
                            : Operator::kEqual;
      break;
    case '*':
      if (next(1) != '=') return false;
      // A lone '*' is no operator: "*=*" is contains and "*=" ends-with.
      op = next(2) == '*' ? (length = 3, Operator::kContains) : (length = 2, Operator::kEndsWith);
      break;
    case 'E':
    case 'e':
      // EM matches either case of each letter.
      if (upperPtChar(next(1)) != 'M') return false;
      op = Operator::kIn;
      length = 2;
      break;
    default:
      return false;
  }
  // Blanks after the operator are dropped, so "x<100" and "x < 100" read alike.
  text = trimLeadingBlanks(text.substr(length));
  return true;
}

bool takeNegation(std::string_view& text) {
  // The first letter is checked before the keyword compare, as a quick rejection.
  if (text.empty() || upperPtChar(text.front()) != 'N') return false;
  if (!startsWithKeyword(text, "NÃO"_cp) && !startsWithKeyword(text, "NAO")) return false;
  // NÃO in CP-1252 and NAO are both three bytes, so substr(3) skips either.
  text = trimLeadingBlanks(text.substr(3));
  return true;
}

bool compareWith(Operator op, std::string_view left, std::string_view right) {
  switch (op) {
    case Operator::kGreaterEqual: return compareNormalised(left, right) >= 0;
    case Operator::kLessEqual: return compareNormalised(left, right) <= 0;
    // Exact equality and the three search operators compare bytes, so case matters; the search
    // operators never match an empty right operand.
    case Operator::kExact: return left == right;
    case Operator::kDifferent: return compareNormalised(left, right) != 0;
    case Operator::kContains: return !right.empty() && findText(left, right) != std::string_view::npos;
    case Operator::kStartsWith: return !right.empty() && left.starts_with(right);
    case Operator::kEndsWith: return !right.empty() && left.ends_with(right);
    case Operator::kEqual: return compareNormalised(left, right) == 0;
    case Operator::kLess: return compareNormalised(left, right) < 0;
    case Operator::kGreater: return compareNormalised(left, right) > 0;
    // EM is decided by listMembership, so compareWith never gives it true.
    case Operator::kIn: break;
  }
  return false;
}

// With NÃO, membership holds as soon as one item differs from the operand.
bool listMembership(const NamedList& list, std::string_view left, bool negated) {
  for (const std::string& item : list.items) {
    // Without negation this is true at the first equal item; with negation, at the first differing
    // one, so NÃO "azul" against [Azul, verde] holds through verde. An empty list gives false
    // either way.
    if ((compareNormalised(item, left) == 0) != negated) return true;
  }
  return false;
}

// Both operands non-empty digit strings of at most 21 digits: their padded
// forms order as their values do.
int compareShortDigitStrings(std::string_view left, std::string_view right) {
  auto significant = [](std::string_view digits) {
    size_t zeros = 0;
    while (zeros + 1 < digits.size() && digits[zeros] == '0') ++zeros;
    return digits.substr(zeros);
  };
  left = significant(left);
  right = significant(right);
  // With leading zeros gone, more digits means a greater value: "7" against "10" gives -1. Equal
  // lengths then order by their digits.
  if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
  int order = left.compare(right);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

}  // namespace

int compareNormalised(std::string_view left, std::string_view right) {
  // Fast path when both sides are non-empty digit strings short enough that padding keeps every
  // digit; otherwise the padded or folded forms are compared character by character.
  if (!left.empty() && !right.empty() && left.size() <= kPaddedDigits && right.size() <= kPaddedDigits &&
      allDigits(left) && allDigits(right)) {
    return compareShortDigitStrings(left, right);
  }
  Normalised a(left), b(right);
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    if (a.at(i) != b.at(i)) return a.at(i) < b.at(i) ? -1 : 1;
  }
  // When one form is a prefix of the other, the shorter orders first.
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::optional<CompiledCondition> compileCondition(std::string_view& text) {
  text = trimBlanks(text);
  if (text.empty()) return std::nullopt;
  CompiledCondition condition;
  condition.negated = takeNegation(text);
  // As in readCondition, NÃO with nothing after it fails.
  if (condition.negated && text.empty()) return std::nullopt;
  std::optional<CompiledValue> left = compileValue(text);
  Operator op{};
  // An operand, an operator and something after the operator are all required; an expression
  // operand makes compileValue fail, so the whole condition stays uncompiled.
  if (!left || text.empty() || !takeOperator(text, op) || text.empty()) return std::nullopt;
  condition.left = std::move(*left);
  // Stored as an int; evaluateCondition casts it back to Operator.
  condition.op = static_cast<int>(op);
  if (op == Operator::kIn) {
    std::optional<std::string> name = takeListName(text);
    if (!name) return std::nullopt;
    condition.listName = std::move(*name);
  } else {
    std::optional<CompiledValue> right = compileValue(text);
    if (!right) return std::nullopt;
    condition.right = std::move(*right);
  }
  text = trimBlanks(text);
  return condition;
}

namespace {

// The six operators that go through compareNormalised; the byte operators and EM cannot take the
// numeric shortcut.
bool isOrdering(Operator op) {
  return op == Operator::kEqual || op == Operator::kLess || op == Operator::kGreater ||
         op == Operator::kGreaterEqual || op == Operator::kLessEqual || op == Operator::kDifferent;
}

// A digit string of up to 18 digits, by value; such strings order by value
// under compareNormalised. A variable set from a number is one when the
// number is not negative.
std::optional<uint64_t> digitsValue(VariableStore& vars, const CompiledValue& value) {
  // A literal carries its digit value from compile time, or none.
  if (value.kind == ValueToken::Kind::kText) return value.digits;
  std::optional<int32_t> number = vars.number(slotOf(vars, value));
  // Negative numbers are left out: their text starts with '-', so they compare as text, not by
  // value.
  if (!number || *number < 0) return std::nullopt;
  return static_cast<uint64_t>(*number);
}

bool orderedBy(Operator op, uint64_t left, uint64_t right) {
  switch (op) {
    case Operator::kGreaterEqual: return left >= right;
    case Operator::kLessEqual: return left <= right;
    case Operator::kDifferent: return left != right;
    case Operator::kEqual: return left == right;
    case Operator::kLess: return left < right;
    case Operator::kGreater: return left > right;
    default: return false;
  }
}

}  // namespace

Condition evaluateCondition(Runtime& rt, const CompiledCondition& condition) {
  auto op = static_cast<Operator>(condition.op);
  bool holds = false;
  if (op == Operator::kIn) {
    std::string_view left = valueText(rt.vars, condition.left);
    NamedList* list = rt.lists.find(condition.listName);
    // A list missing when the condition runs fails the read, as in readCondition.
    if (!list) return {};
    return {true, listMembership(*list, left, condition.negated)};
  } else if (isOrdering(op)) {
    std::optional<uint64_t> left = digitsValue(rt.vars, condition.left);
    // The right operand is looked up only when the left is a digit value; otherwise both fall back
    // to the text comparison, as readCondition does. For example 10 against 9 by value gives 10 >
    // 9.
    std::optional<uint64_t> right = left ? digitsValue(rt.vars, condition.right) : std::nullopt;
    if (right) {
      holds = orderedBy(op, *left, *right);
    } else {
      std::string_view leftText = valueText(rt.vars, condition.left);  // the left operand's name is met first
      holds = compareWith(op, leftText, valueText(rt.vars, condition.right));
    }
  } else {
    std::string_view left = valueText(rt.vars, condition.left);
    holds = compareWith(op, left, valueText(rt.vars, condition.right));
  }
  // Negation is applied here for every operator but EM, which handles it inside listMembership.
  return {true, holds != condition.negated};
}

Condition readCondition(Runtime& rt, std::string_view& text) {
  text = trimBlanks(text);
  if (text.empty()) return {};
  bool negated = takeNegation(text);
  if (negated && text.empty()) return {};
  // Views stay valid: reading the right operand may register a name, which
  // never moves another variable's text.
  std::string leftScratch, rightScratch;
  std::optional<std::string_view> left = takeValueView(rt.vars, text, leftScratch);
  Operator op{};
  if (!left || text.empty() || !takeOperator(text, op) || text.empty()) return {};
  bool holds = false;
  if (op == Operator::kIn) {
    std::optional<std::string> name = takeListName(text);
    NamedList* list = name ? rt.lists.find(*name) : nullptr;
    // An EM without a list name, or naming no existing list, fails the read.
    if (!list) return {};
    holds = listMembership(*list, *left, negated);
  } else {
    std::optional<std::string_view> right = takeValueView(rt.vars, text, rightScratch);
    if (!right) return {};
    holds = compareWith(op, *left, *right) != negated;
  }
  // Trailing blanks go too, so text is left at the next word.
  text = trimBlanks(text);
  return {true, holds};
}

}  // namespace tamiral
