/*
 * Reads command argument tokens from the front of a string_view and advances it past what was
 * read. takeValueToken and takeVariableToken only classify the text. takeValueView, takeValue and
 * takeVariable then resolve the token against the VariableStore, registering any $name the first
 * time it is seen. compileValue and compileVariable keep the token in a CompiledValue, so slotOf,
 * valueText and valueNumber can resolve it later without parsing it again. A returned view may
 * point into the argument text, a variable's text or the caller's scratch string, so scratch must
 * outlive the view.
 */
#include "engine/readers.h"

#include <algorithm>

#include "engine/expressions.h"
#include "text/text.h"

namespace tamiral {

namespace {

// Letters here are ASCII only, so an accented byte ends a $name.
bool isNameChar(char c) { return isAsciiLetter(c) || isDigit(c) || c == '_'; }

size_t nameLength(std::string_view text) {
  size_t length = 0;
  while (length < text.size() && isNameChar(text[length])) ++length;
  return length;
}

// The first character is taken whatever it is (a '-' or a digit), then digits only: "-12" gives
// "-12", but "- 3" and "-a" give just "-", and "12a" gives "12".
std::string_view takeNumberLiteral(std::string_view& text) {
  size_t length = 1;
  while (length < text.size() && isDigit(text[length])) ++length;
  std::string_view literal = text.substr(0, length);
  text.remove_prefix(length);
  return literal;
}

// A quoted text; a doubled quote inside stands for one quote, and a text
// without its closing quote runs to the end.
std::string_view takeQuotedText(std::string_view& text, std::string& scratch) {
  // The text starts at the opening quote, so the search for the closing quote starts just after
  // it.
  size_t quote = text.find('"', 1);
  if (quote == std::string_view::npos) {
    std::string_view value = text.substr(1);
    text = {};
    return value;
  }
  // In the common case the closing quote is not doubled, so the value is a view into the argument
  // text and scratch is not touched.
  if (quote + 1 >= text.size() || text[quote + 1] != '"') {
    std::string_view value = text.substr(1, quote - 1);
    text.remove_prefix(quote + 1);
    return value;
  }
  // A doubled quote forces a copy into scratch. For `"a""b"` the loop appends a, turns the pair
  // into one quote, resumes at b, finds the closing quote at the end, and returns a"b with the
  // text emptied.
  scratch.clear();
  size_t pos = 1;
  for (;;) {
    scratch.append(text.substr(pos, quote - pos));
    if (quote + 1 < text.size() && text[quote + 1] == '"') {
      scratch += '"';
      pos = quote + 2;
      quote = text.find('"', pos);
      if (quote != std::string_view::npos) continue;
      // With no quote after a doubled one, the rest belongs to the value, as with a missing
      // closing quote; pos is at most the size here, so min only guards the substr.
      scratch.append(text.substr(std::min(pos, text.size())));
      text = {};
      return scratch;
    }
    text.remove_prefix(quote + 1);
    return scratch;
  }
}

// Starts at '(' and relies on evaluateExpression leaving the text after the expression, so the
// next non-blank must be ')'; "(2+3" therefore fails. The integer is formatted into scratch, and
// the returned view points there.
std::optional<std::string_view> takeExpressionValue(VariableStore& vars, std::string_view& text,
                                                    std::string& scratch) {
  text.remove_prefix(1);
  std::optional<int64_t> result = evaluateExpression(vars, text);
  if (!result) return std::nullopt;
  text = trimLeadingBlanks(text);
  if (text.empty() || text.front() != ')') return std::nullopt;
  text.remove_prefix(1);
  scratch = decimal(*result);
  return scratch;
}

}  // namespace

std::optional<ValueToken> takeVariableToken(std::string_view& text) {
  // Trimming comes first, so leading blanks are skipped and an all-blank text fails.
  text = trimBlanks(text);
  if (text.empty()) return std::nullopt;
  ValueToken token;
  if (text.front() == '$') {
    size_t length = nameLength(text.substr(1));
    if (length == 0) return std::nullopt;
    token.kind = ValueToken::Kind::kNamed;
    token.text = text.substr(1, length);
    text.remove_prefix(1 + length);
  } else if (isAsciiLetter(text.front())) {
    // A letter variable must stand alone, so "ab" and "a1" fail here; takeValueToken instead reads
    // "ab" as the letter a and leaves "b".
    if (text.size() > 1 && (isAsciiLetter(text[1]) || isDigit(text[1]))) return std::nullopt;
    token.kind = ValueToken::Kind::kLetter;
    token.slot = VariableStore::letterSlot(text.front());
    text.remove_prefix(1);
  } else {
    return std::nullopt;
  }
  text = trimBlanks(text);
  return token;
}

std::optional<VarSlot> takeVariable(VariableStore& vars, std::string_view& text) {
  std::optional<ValueToken> token = takeVariableToken(text);
  if (!token) return std::nullopt;
  if (token->kind == ValueToken::Kind::kLetter) return token->slot;
  // namedSlot registers the folded name when it is new and gives it the next slot.
  return vars.namedSlot(foldedVariableName(token->text));
}

std::optional<ValueToken> takeValueToken(std::string_view& text, std::string& scratch) {
  text = trimBlanks(text);
  if (text.empty()) return std::nullopt;
  ValueToken token;
  char first = text.front();
  // Both '-' and a digit start a number literal, which is kept as written ("007" stays "007").
  if (first == '-' || isDigit(first)) {
    token.text = takeNumberLiteral(text);
  } else if (first == '"') {
    token.text = takeQuotedText(text, scratch);
  } else if (first == '$') {
    size_t length = nameLength(text.substr(1));
    if (length == 0) return std::nullopt;
    token.kind = ValueToken::Kind::kNamed;
    token.text = text.substr(1, length);
    text.remove_prefix(1 + length);
  } else if (isAsciiLetter(first)) {
    token.kind = ValueToken::Kind::kLetter;
    token.slot = VariableStore::letterSlot(first);
    text.remove_prefix(1);
  } else if (first == '(') {
    token.kind = ValueToken::Kind::kExpression;
    return token;
  } else {
    return std::nullopt;
  }
  text = trimBlanks(text);
  return token;
}

std::string foldedVariableName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    // Only a to z change; every other byte, non-ASCII ones included, stays as it is.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  return folded;
}

std::optional<std::string_view> takeValueView(VariableStore& vars, std::string_view& text, std::string& scratch) {
  std::optional<ValueToken> token = takeValueToken(text, scratch);
  if (!token) return std::nullopt;
  switch (token->kind) {
    case ValueToken::Kind::kText: return token->text;
    // A named value registers its name just as takeVariable does; a name never set reads as the
    // empty text.
    case ValueToken::Kind::kNamed: return vars.get(vars.namedSlot(foldedVariableName(token->text)));
    case ValueToken::Kind::kLetter: return vars.get(token->slot);
    case ValueToken::Kind::kExpression: break;
  }
  std::optional<std::string_view> value = takeExpressionValue(vars, text, scratch);
  // Only the expression path trims here; takeValueToken already trimmed after the other tokens.
  if (value) text = trimBlanks(text);
  return value;
}

std::optional<std::string> takeValue(VariableStore& vars, std::string_view& text) {
  std::string scratch;
  std::optional<std::string_view> value = takeValueView(vars, text, scratch);
  if (!value) return std::nullopt;
  return std::string(*value);
}

namespace {

// Copies everything the token views, because a quoted token may view the caller's scratch, which
// compileValue discards on return.
CompiledValue compiled(const ValueToken& token) {
  CompiledValue value;
  value.kind = token.kind;
  value.slot = token.slot;
  if (token.kind == ValueToken::Kind::kNamed) {
    value.text = foldedVariableName(token.text);
  } else if (token.kind == ValueToken::Kind::kText) {
    value.text = std::string(token.text);
    value.number = toInt(value.text);
    // At most 18 digits keeps the value below 10^18, so stoull neither throws nor overflows; a
    // sign or any other character leaves digits unset.
    if (!value.text.empty() && value.text.size() <= 18 && std::all_of(value.text.begin(), value.text.end(), isDigit))
      value.digits = std::stoull(value.text);
  }
  return value;
}

}  // namespace

std::optional<CompiledValue> compileValue(std::string_view& text) {
  std::string scratch;
  std::optional<ValueToken> token = takeValueToken(text, scratch);
  // Expressions are refused because their extent and value are known only when they are evaluated.
  if (!token || token->kind == ValueToken::Kind::kExpression) return std::nullopt;
  return compiled(*token);
}

std::optional<CompiledValue> compileVariable(std::string_view& text) {
  std::optional<ValueToken> token = takeVariableToken(text);
  if (!token) return std::nullopt;
  return compiled(*token);
}

VarSlot slotOf(VariableStore& vars, const CompiledValue& value) {
  // kText values have no slot; valueText and valueNumber handle kText before calling this.
  return value.kind == ValueToken::Kind::kLetter ? value.slot : vars.namedSlot(value.text);
}

std::string_view valueText(VariableStore& vars, const CompiledValue& value) {
  if (value.kind == ValueToken::Kind::kText) return value.text;
  return vars.get(slotOf(vars, value));
}

std::optional<int32_t> valueNumber(VariableStore& vars, const CompiledValue& value) {
  if (value.kind == ValueToken::Kind::kText) return value.number;
  VarSlot slot = slotOf(vars, value);
  // The cached number covers only plainly written integers; any other text, such as "007", falls
  // back to toInt of the text.
  if (std::optional<int32_t> number = vars.number(slot)) return number;
  return toInt(vars.get(slot));
}

std::optional<int> takeHandle(std::string_view& text) {
  text = trimBlanks(text);
  // Exactly one digit may follow '#', so "#12" and "#1," fail.
  if (text.size() < 2 || text[0] != '#' || !isDigit(text[1])) return std::nullopt;
  if (text.size() > 2 && text[2] != ' ') return std::nullopt;
  int handle = text[1] - '0';
  text.remove_prefix(2);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return handle;
}

bool takeTrailingMark(std::string_view& text) {
  // The mark must be the very last character, so callers pass text that is already trimmed at its
  // end.
  if (text.empty() || text.back() != '&') return false;
  text = trimBlanks(text.substr(0, text.size() - 1));
  return true;
}

std::optional<std::string> takeListName(std::string_view& text) {
  text = trimBlanks(text);
  if (text.size() < 2 || text.front() != '[') return std::nullopt;
  // A ']' right after '[' belongs to the name.
  size_t close = text.find(']', 2);
  // The search starts at index 2, so "[]" finds no closing bracket and fails, while "[a]b]" stops
  // at the first ']' after the name.
  if (close == std::string_view::npos) return std::nullopt;
  std::string name(text.substr(1, close - 1));
  text.remove_prefix(close + 1);
  return name;
}

}  // namespace tamiral
