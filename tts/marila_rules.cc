/*
 * Turns pattern lines into phoneme lines. Each word token is respelled by ExceptionWords and given
 * a stressed position by the stress stage, with none for short function words. SoundRules then
 * rewrites its letters, trying rules in file order from lists indexed by the centre's first byte
 * and checking the left and right context matchers. Punctuation and boundaries become pause
 * phonemes. A final liaison pass relies on the header, phonemes and empty-line layout that apply
 * and transcribeTokens produce.
 */
#include "tts/marila_rules.h"

#include <algorithm>
#include <limits>

#include "text/text.h"
#include "tts/marila_stress.h"

namespace tamiral {

namespace {

// The '\0' check keeps the sentinel that the context matchers read outside a word from ever
// counting as a member of a set.
bool isIn(char c, std::string_view set) { return c != '\0' && set.find(c) != std::string_view::npos; }

// The context classes, both cases.
bool isContextVowel(char c) {
  return isIn(upperPtChar(c), "AEIOU\xC0\xC1\xC2\xC3\xC9\xCA\xCC\xCD\xD3\xD4\xD5\xD9\xDA\xDC");
}
bool isContextConsonant(char c) {
  char u = upperPtChar(c);
  return isIn(u, "\xC7\xD1") || (u >= 'B' && u <= 'Z' && !isIn(u, "EIOU"));
}
bool isBackVowel(char c) { return isIn(upperPtChar(c), "AO\xC1\xC2\xD3\xD4"); }
bool isFrontVowel(char c) { return isIn(upperPtChar(c), "EI\xC9\xCD"); }
// Only ASCII a to z are shifted; every other byte passes unchanged.
char upperAsciiChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string_view cut(std::string_view text, size_t limit) { return text.substr(0, std::min(text.size(), limit)); }

// A header is ";" plus a three-character pattern and "|", as in ";555|casa", so index 4 must hold
// the bar.
bool isHeader(std::string_view line) { return line.size() >= 5 && line[0] == ';' && line[4] == '|'; }

// A leading ">" is removed first and then a leading 0xA8 byte, so a phoneme carrying both marks
// still shows its first letter.
std::string_view withoutMarks(std::string_view line) {
  if (!line.empty() && line[0] == '>') line.remove_prefix(1);
  if (!line.empty() && line[0] == '\xA8') line.remove_prefix(1);
  return line;
}

// A word's final r2 or s2 before a word that starts with a vowel phoneme.
void applyLiaison(Lines& lines) {
  // Each word ends with an empty line, so for a header at h the previous word's last phoneme is at
  // h-2 and the next token's first at h+1. Starting at 3 keeps h-2 after the first header. For
  // example, "r2" of "por" becomes "r" before ">i" of "isso" once ">" is stripped. After
  // punctuation, h-2 is the punctuation header, so nothing changes.
  for (size_t h = 3; h + 1 < lines.size(); ++h) {
    if (!isHeader(lines[h])) continue;
    std::string_view next = withoutMarks(lines[h + 1]);
    if (next.empty() || !isIn(next[0], "aeiouwy")) continue;
    std::string& last = lines[h - 2];
    if (last == "r2") last = "r";
    else if (last == "s2") last = "z";
  }
}

}  // namespace

// j advances only on symbols that consume a letter. Past the word end c is '\0', which isIn
// rejects. Literals are compared after ASCII upper-casing, so "S#" matches "XsO" from 1.
bool rightContextMatches(std::string_view pattern, std::string_view word, size_t end) {
  size_t j = end;
  auto has = [&] { return j < word.size(); };
  for (char symbol : pattern) {
    char c = has() ? word[j] : '\0';
    switch (symbol) {
      case '#':
        if (!has() || !isContextVowel(c)) return false;
        ++j;
        break;
      case '%':
        if (has()) return false;
        break;
      case '&':
        if (!has() || !isIn(upperAsciiChar(c), "LMNRZ")) return false;
        ++j;
        break;
      case '*':
        if (!has() || !isContextConsonant(c) || isIn(upperAsciiChar(c), "LR")) return false;
        break;
      case '+':
        if (!has() || !isFrontVowel(c)) return false;
        ++j;
        break;
      case '[':
        if (has() && (!isContextConsonant(c) || upperAsciiChar(c) == 'H')) return false;
        break;
      case '\\':
        if (has() && upperAsciiChar(c) == 'S') ++j;
        break;
      default:
        if (!has() || upperAsciiChar(c) != symbol) return false;
        ++j;
    }
  }
  return true;
}

// The pattern is read from its last symbol, which faces the letter just before the centre. At word
// start, '_' consumes nothing, so symbols further left also see the start. Thus "%E" matches "EX"
// at 1 but not "AEX" at 2.
bool leftContextMatches(std::string_view pattern, std::string_view word, size_t start) {
  size_t j = start;  // characters left before the centre
  for (size_t k = pattern.size(); k > 0; --k) {
    char symbol = pattern[k - 1];
    char c = j > 0 ? word[j - 1] : '\0';
    switch (symbol) {
      case '#':
        if (j == 0 || !isContextVowel(c)) return false;
        --j;
        break;
      case '%':
        if (j != 0) return false;
        break;
      case ']':
        if (j == 0 || !isBackVowel(c)) return false;
        --j;
        break;
      case '_':
        if (j == 0) break;
        if (!isContextVowel(c)) return false;
        --j;
        break;
      case '|':
        if (j == 0 || !isIn(upperAsciiChar(c), "NRS")) return false;
        --j;
        break;
      default:
        if (j == 0 || upperAsciiChar(c) != symbol) return false;
        --j;
    }
  }
  return true;
}

void SoundRules::load(std::string_view fileText) {
  // Clearing every list first makes a second load replace the rules rather than add to them.
  for (auto& list : lists_) list.clear();
  forEachLine(fileText, [&](std::string_view line) {
    if (line.empty() || line[0] == ';') return;
    size_t open = line.find('(');
    // ")" is searched for after "(" and "=" after ")". A missing or misplaced mark skips the line,
    // as with "(Y=y".
    size_t close = line.find(')', open == std::string_view::npos ? 0 : open);
    size_t equals = line.find('=', close == std::string_view::npos ? 0 : close);
    if (open == std::string_view::npos || close == std::string_view::npos || equals == std::string_view::npos) return;
    std::string_view output = line.substr(equals + 1);
    // Text after "|" is a comment, as in "(X)=k&s|two phonemes".
    output = output.substr(0, output.find('|'));
    // Contexts and centre keep at most 5 characters and the output 20; longer text is cut, not
    // refused.
    SoundRule rule{std::string(cut(line.substr(0, open), kMaxContext)),
                   std::string(cut(line.substr(open + 1, close - open - 1), kMaxContext)),
                   std::string(cut(line.substr(close + 1, equals - close - 1), kMaxContext)),
                   std::string(cut(output, kMaxStoredOutput))};
    // An empty centre maps to byte 0 and is dropped along with control-byte centres. Rules stay in
    // file order within a list, so a specific rule such as "(R)%" placed before "(R)" wins at the
    // word end.
    auto first = static_cast<unsigned char>(rule.centre.empty() ? '\0' : rule.centre[0]);
    if (first < 32) return;
    lists_[first].push_back(std::move(rule));
  });
}

size_t SoundRules::size() const {
  size_t total = 0;
  for (const auto& list : lists_) total += list.size();
  return total;
}

const SoundRule* SoundRules::firstMatch(std::string_view word, size_t index) const {
  // Only rules whose centre begins with this byte are scanned. substr stops at the word end, so a
  // centre running past it simply compares unequal.
  for (const SoundRule& rule : lists_[static_cast<unsigned char>(word[index])]) {
    if (word.substr(index, rule.centre.size()) != rule.centre) continue;
    if (!leftContextMatches(rule.left, word, index)) continue;
    if (!rightContextMatches(rule.right, word, index + rule.centre.size())) continue;
    return &rule;
  }
  return nullptr;
}

size_t SoundRules::apply(std::string_view word, size_t stress, Lines& out) const {
  // With no stress, the limit is the largest size_t, which p never reaches, so no ">" is written.
  size_t stressAt = stress == 0 ? std::numeric_limits<size_t>::max() : stress;
  bool markPending = true;
  size_t unmatched = 0;
  std::string phoneme;
  size_t p = 1;
  while (p <= word.size()) {
    const SoundRule* rule = firstMatch(word, p - 1);
    if (rule == nullptr) {
      ++unmatched;
      ++p;
      continue;
    }
    // An empty output such as "(H)=" writes nothing, so the mark stays pending and goes to the
    // next rule's first phoneme.
    for (char c : cut(rule->output, kMaxUsedOutput)) {
      if (markPending && p >= stressAt) {
        phoneme += '>';
        markPending = false;
      }
      if (c == '&') {
        out.push_back(std::move(phoneme));
        phoneme.clear();
      } else {
        phoneme += c;
      }
    }
    if (!phoneme.empty()) out.push_back(std::move(phoneme));
    phoneme.clear();
    p += rule->centre.size();
  }
  // phoneme is always empty here, so this pushes the word's closing empty line.
  out.push_back(phoneme);
  return unmatched;
}

void ExceptionWords::load(std::string_view fileText) {
  entries_.clear();
  forEachLine(fileText, [&](std::string_view raw) {
    // Blank lines are skipped, as is every line once 15000 entries exist. Each line is cut to 255
    // characters before upper-casing, so keys compare against upper-case words.
    if (raw.empty() || entries_.size() >= kMaxEntries) return;
    std::string line = upperPt(cut(raw, kMaxLineLength));
    size_t equals = line.find('=');
    if (equals == std::string::npos) return;
    std::string_view respelling = std::string_view(line).substr(equals + 1);
    respelling = respelling.substr(0, respelling.find('|'));
    entries_.push_back({std::string(trimBlanks(std::string_view(line).substr(0, equals))),
                        std::string(trimBlanks(respelling))});
  });
  // stable_sort keeps file order among equal words, so lookUp's lower_bound returns the first one
  // loaded.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.word < b.word; });
}

const std::string* ExceptionWords::lookUp(std::string_view word) const {
  auto found = std::lower_bound(entries_.begin(), entries_.end(), word,
                                [](const Entry& e, std::string_view w) { return e.word < w; });
  if (found == entries_.end() || found->word != word) return nullptr;
  return &found->respelling;
}

// "CASASM" misses, then "CASAS" misses, then "CASA" finds "KAZA"; the stripped "SM" is appended to
// give "KAZASM". A stem ending in another letter ends the search, and so does an emptied stem, as
// with "SSS".
std::string ExceptionWords::find(std::string_view word) const {
  std::string_view stem = word;
  while (!stem.empty()) {
    // No entry is longer than a line, so a long stem needs no search.
    const std::string* respelling = stem.size() <= kMaxLineLength ? lookUp(stem) : nullptr;
    if (respelling) return *respelling + std::string(word.substr(stem.size()));
    if (stem.back() != 'S' && stem.back() != 'M') break;
    stem.remove_suffix(1);
  }
  return std::string(word);
}

Lines transcribeTokens(const Lines& patternLines, const SoundRules& rules, const ExceptionWords& exceptions) {
  Lines out;
  for (const std::string& line : patternLines) {
    out.push_back(";" + line);
    // Pattern lines are "ddd|token", so the token starts at index 4. "555|" has no token and
    // stands for a sentence boundary.
    std::string token = upperPt(line.size() > 4 ? std::string_view(line).substr(4) : std::string_view());
    if (token.empty()) {
      out.push_back("__");
      out.emplace_back();
    } else if (isIn(token[0], " !(),.:;?")) {
      if (token[0] != ' ') out.push_back(std::string("_") + token[0]);
    } else {
      std::string word = exceptions.find(token);
      // Stress is computed on the respelled word, not the token. Words of two letters or fewer and
      // the six listed words get 0.
      rules.apply(word, isUnstressedWord(word) ? 0 : stressPosition(word), out);
    }
  }
  out.push_back("__");
  // Liaison runs last because it needs the next token's lines, which do not exist while a word is
  // transcribed.
  applyLiaison(out);
  return out;
}

}  // namespace tamiral
