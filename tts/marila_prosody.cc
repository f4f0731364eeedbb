/*
 * Reads the prosody file's duration, key and intonation sections and the diphone list, and turns
 * tokens into MBROLA lines. tokenizeText splits a text into "[class]token" lines, looking up each
 * word's class among the keys. assignPatterns gives each token a three-digit pitch pattern from
 * the first intonation rule that matches. applyProsody takes phoneme lines, where a ";ppp|word"
 * header starts each word, and writes every phoneme's duration and pitch points. It also inserts a
 * glue phoneme wherever the diphone list lacks the pair.
 */
#include "tts/marila_prosody.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "text/cp1252.h"
#include "text/text.h"
#include "tts/marila_text.h"

namespace tamiral {

namespace {

constexpr std::string_view kWrongPhoneme = "Configuração da prosódia: fonema errado: "_cp;
constexpr std::string_view kWrongKey = "Configuração da prosódia: chave errada: "_cp;

// The lines of a section: after the first line that is exactly its name,
// up to a line starting with "["; blank and comment lines ("*", ";") left
// out. Nothing when the section is absent.
std::optional<std::vector<std::string_view>> sectionLines(std::string_view fileText, std::string_view name) {
  // The optional stays empty until the heading is seen, so an absent section can be told apart
  // from an empty one.
  std::optional<std::vector<std::string_view>> lines;
  bool ended = false;
  forEachLine(fileText, [&](std::string_view raw) {
    std::string_view line = trimBlanks(raw);
    // Once the section has ended, a later heading with the same name is ignored, so only the first
    // occurrence counts.
    if (ended) return;
    if (!lines) {
      if (line == name) lines.emplace();
      return;
    }
    if (!line.empty() && line[0] == '[') {
      ended = true;
      return;
    }
    if (line.empty() || line[0] == '*' || line[0] == ';') return;
    lines->push_back(line);
  });
  return lines;
}

// A decimal integer, optionally negative; at most nine digits, so that
// durations and pitches cannot overflow later arithmetic.
std::optional<int> parseInteger(std::string_view text) {
  text = trimBlanks(text);
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  // Nine digits at most keeps the value at or below 999,999,999, which fits in an int. An empty
  // text or a lone "-" is rejected.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// A leading "?" stands for the last digit carried from the previous token's pattern, as used in
// assignPatterns.
bool isPattern(std::string_view pattern) {
  return pattern.size() == 3 && (isDigit(pattern[0]) || pattern[0] == '?') && isDigit(pattern[1]) &&
         isDigit(pattern[2]);
}

std::string_view cut(std::string_view text, size_t limit) { return text.substr(0, std::min(text.size(), limit)); }

std::string upperAsciiText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return upper;
}

// A header line is ";ppp|word", with the pattern in characters 1 to 3.
bool isHeader(std::string_view line) { return line.size() >= 5 && line[0] == ';' && line[4] == '|'; }

// Truncated toward zero and kept within 0..10^9: factors come from settings,
// and a cast of an out-of-range double is undefined.
int64_t truncatedInRange(double value) {
  // !(value > 0) also sends NaN to 0.
  if (!(value > 0)) return 0;
  return value >= 1e9 ? 1'000'000'000 : static_cast<int64_t>(value);
}

// For "[XX]word" this gives "XX"; a shorter line gives fewer characters.
std::string_view classOf(std::string_view line) { return line.substr(std::min<size_t>(1, line.size()), 2); }

}  // namespace

bool ProsodyTables::load(std::string_view fileText, std::vector<std::string>& messages) {
  *this = ProsodyTables();
  auto durationLines = sectionLines(fileText, "[DURAÇÃO]"_cp);
  if (!durationLines) {
    messages.emplace_back("Duração dos difones errada ou ausente"_cp);
    return false;
  }
  // The sections are loaded as durations, then keys, then intonation, and the first failure stops
  // the rest.
  if (!loadDurations(*durationLines, messages)) return false;
  auto keyLines = sectionLines(fileText, "[CHAVES]");
  if (!keyLines) {
    messages.emplace_back("Prosódia: palavras chaves ausentes"_cp);
    return false;
  }
  if (!loadKeys(*keyLines, messages)) return false;
  auto prosodyLines = sectionLines(fileText, "[PROSÓDIA]"_cp);
  if (!prosodyLines) {
    messages.emplace_back("Prosódia: especificações ausentes"_cp);
    return false;
  }
  return loadSettingsAndRules(*prosodyLines, messages);
}

bool ProsodyTables::loadDurations(const std::vector<std::string_view>& lines, std::vector<std::string>& messages) {
  for (std::string_view line : lines) {
    size_t equals = line.find('=');
    // A line without "=" is fatal. A bad number only adds a message, and that phoneme is kept at
    // 100 ms.
    if (equals == std::string_view::npos) {
      messages.push_back(std::string(kWrongPhoneme) + std::string(line));
      return false;
    }
    // After the limit is reached, lines are still checked for "=" but are not stored.
    if (durations_.size() >= kMaxDurations) continue;
    std::optional<int> ms = parseInteger(line.substr(equals + 1));
    if (!ms) messages.push_back(std::string(kWrongPhoneme) + std::string(line));
    // Phoneme names are cut to two characters, so "abc=80" is stored as "ab".
    durations_.emplace_back(std::string(cut(trimBlanks(line.substr(0, equals)), 2)), ms.value_or(100));
  }
  return true;
}

bool ProsodyTables::loadKeys(const std::vector<std::string_view>& lines, std::vector<std::string>& messages) {
  for (std::string_view line : lines) {
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      messages.push_back(std::string(kWrongKey) + std::string(line));
      return false;
    }
    if (keys_.size() >= kMaxKeys) continue;
    keys_.emplace_back(upperPt(trimBlanks(line.substr(0, equals))),
                       std::string(cut(upperPt(trimBlanks(line.substr(equals + 1))), 2)));
  }
  // The sort is stable, so for a duplicate key lower_bound in wordClass finds the entry that came
  // first in the file.
  std::stable_sort(keys_.begin(), keys_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return true;
}

bool ProsodyTables::loadSettingsAndRules(const std::vector<std::string_view>& lines,
                                         std::vector<std::string>& messages) {
  for (std::string_view raw : lines) {
    // The whole line is upper-cased, so HERTZ, TABHERTZ and the rule fields match in any case.
    std::string line = upperPt(raw);
    std::string_view text = line;
    auto fail = [&] {
      messages.push_back(std::string(kWrongKey) + line);
      return false;
    };
    if (text.starts_with("HERTZ=")) {
      std::optional<int> hz = parseInteger(text.substr(6));
      if (!hz) return fail();
      hertz_ = *hz;
      continue;
    }
    if (text.starts_with("TABHERTZ=")) {
      std::string_view values = text.substr(9);
      // Exactly ten comma-separated values are read. If there are fewer, the missing ones come out
      // empty and fail, so "0,0,0,0,0,100,0,0,0,0" sets only tabHertz_[5] to 100.
      for (int digit = 0; digit < 10; ++digit) {
        size_t comma = values.find(',');
        std::optional<int> value = parseInteger(values.substr(0, comma));
        if (!value) return fail();
        tabHertz_[digit] = *value;
        values = comma == std::string_view::npos ? std::string_view() : values.substr(comma + 1);
      }
      continue;
    }
    size_t equals = text.find('=');
    // A pattern that is not three digits would index the pitch table
    // outside its ten entries.
    std::string_view pattern = trimBlanks(text.substr(equals == std::string_view::npos ? text.size() : equals + 1));
    // Any other line must be "previous|current|next=ppp". A missing field stays empty, and an
    // empty field matches any class in assignPatterns.
    if (equals == std::string_view::npos || !isPattern(pattern)) return fail();
    if (rules_.size() >= kMaxRules) continue;
    std::string fields[3];
    std::string_view rest = text.substr(0, equals);
    for (std::string& field : fields) {
      size_t bar = rest.find('|');
      field = cut(trimBlanks(rest.substr(0, bar)), 3);
      rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    }
    rules_.push_back({fields[0], fields[1], fields[2], std::string(pattern)});
  }
  return true;
}

int ProsodyTables::duration(std::string_view phoneme) const {
  for (const auto& [name, ms] : durations_) {
    if (name == phoneme) return ms;
  }
  // A phoneme that is not listed lasts 100 ms.
  return 100;
}

bool ProsodyTables::listsDuration(std::string_view phoneme) const {
  return std::any_of(durations_.begin(), durations_.end(), [&](const auto& entry) { return entry.first == phoneme; });
}

std::string_view ProsodyTables::wordClass(std::string_view upperWord) const {
  auto found = std::lower_bound(keys_.begin(), keys_.end(), upperWord,
                                [](const auto& key, std::string_view w) { return key.first < w; });
  if (found != keys_.end() && found->first == upperWord) return found->second;
  // A word that is not among the keys gets the class "XX".
  return "XX";
}

void DiphoneList::load(std::string_view fileText) {
  pairs_.clear();
  // Name characters are '2', '_' and '@' through 'Z' once a to z are upper-cased; every other
  // character separates the names.
  auto inSet = [](char c) {
    char u = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    return u == '2' || u == '_' || (u >= '@' && u <= 'Z');
  };
  forEachLine(fileText, [&](std::string_view raw) {
    std::string_view line = trimBlanks(raw);
    if (line.empty() || line[0] == '!' || line[0] == '*' || line[0] == ';') return;
    std::string names[2];
    size_t i = 0;
    for (std::string& name : names) {
      while (i < line.size() && !inSet(line[i])) ++i;
      while (i < line.size() && inSet(line[i])) name += line[i++];
    }
    // "a s" is stored as "A-S", and a line with only one name gives "A-". Storing in upper case
    // makes has() ignore case.
    pairs_.push_back(upperAsciiText(names[0] + "-" + names[1]));
  });
  std::sort(pairs_.begin(), pairs_.end());
}

bool DiphoneList::has(std::string_view first, std::string_view second) const {
  std::string pair = upperAsciiText(std::string(first) + "-" + std::string(second));
  return std::binary_search(pairs_.begin(), pairs_.end(), pair);
}

Lines tokenizeText(std::string_view text, const ProsodyTables& prosody) {
  // The output starts with a "[--]" pause, and another follows every token that begins with "!",
  // "." or "?".
  Lines lines{"[--]"};
  size_t p = 0;
  while (true) {
    while (p < text.size() && text[p] == ' ') ++p;
    if (p >= text.size()) break;
    std::string token, tokenClass;
    // A run of two or more dots becomes one "." token with the class ".-".
    if (text.substr(p, 2) == "..") {
      while (p < text.size() && text[p] == '.') ++p;
      token = ".";
      tokenClass = ".-";
    } else if (!isMarilaLetter(text[p])) {
      token = std::string(1, text[p++]);
      // A character that is not a letter is its own token, with itself doubled as the class: ","
      // gives "[,,],".
      tokenClass = token + token;
    } else {
      size_t start = p;
      while (p < text.size() && isMarilaLetter(text[p])) ++p;
      token = text.substr(start, p - start);
      tokenClass = prosody.wordClass(upperPt(token));
    }
    lines.push_back("[" + tokenClass + "]" + token);
    if (token[0] == '!' || token[0] == '.' || token[0] == '?') lines.push_back("[--]");
  }
  return lines;
}

Lines assignPatterns(const Lines& tokenLines, const ProsodyTables& prosody, bool rulesOn) {
  std::vector<std::string_view> lines;
  for (const std::string& line : tokenLines) {
    // Empty lines are dropped so that every token's neighbours are themselves tokens.
    if (!line.empty()) lines.push_back(line);
  }
  Lines out;
  char carried = '5';
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view previous = i > 0 ? classOf(lines[i - 1]) : std::string_view();
    std::string_view current = classOf(lines[i]);
    std::string_view next = i + 1 < lines.size() ? classOf(lines[i + 1]) : std::string_view();
    std::string pattern = "555";
    // When rulesOn is false no rule is tried, so every token gets "555".
    static const std::vector<IntonationRule> kNoRules;
    for (const IntonationRule& rule : rulesOn ? prosody.rules() : kNoRules) {
      if ((rule.previous.empty() || rule.previous == previous) && (rule.current.empty() || rule.current == current) &&
          (rule.next.empty() || rule.next == next)) {
        pattern = rule.pattern;
        break;
      }
    }
    // Example: if the previous pattern was "563" and this rule gives "?47", the result is "347".
    if (pattern[0] == '?') pattern[0] = carried;
    carried = pattern[2];
    // The output is "ppp|token": the pattern replaces the four characters of "[cc]".
    out.push_back(pattern + "|" + std::string(lines[i].substr(std::min<size_t>(4, lines[i].size()))));
  }
  return out;
}

namespace {

// Holds, across lines: the current word's pattern, the header length, the pitch step from 0 to 3,
// the duration multiplier in percent, and the previous phoneme used for glue.
struct ProsodyState {
  std::string pattern = "555";
  size_t wordLength = 0;
  int pitchState = 0;
  int multiplier = 100;
  std::string previous = "_";
};

int pauseDuration(std::string_view pause, const ProsodyTables& prosody) {
  // A bare "_" lasts 100 ms and "_ 250" lasts 250 ms. Any other pause is looked up by its whole
  // text among the durations.
  if (pause.size() == 1) return 100;
  if (pause[1] == ' ') return parseInteger(pause.substr(2)).value_or(100);
  return prosody.duration(pause);
}

// " position pitch" for the phoneme, or nothing; moves the pitch state on.
std::string pitchPoint(ProsodyState& state, bool lastOfWord, const ProsodyTables& prosody, double pitchFactor) {
  // Step 0 gives the first phoneme of a word the first digit at 50%. Step 2, set by a stress mark,
  // gives the second digit at 80%. Step 3 gives the third digit, but only on the word's last
  // phoneme.
  int index = -1, position = 50;
  if (state.pitchState == 0) {
    index = 0;
    state.pitchState = 1;
  } else if (state.pitchState == 2) {
    index = 1;
    position = 80;
    state.pitchState = 3;
  } else if (state.pitchState == 3 && lastOfWord) {
    index = 2;
  }
  if (index < 0 || !isDigit(state.pattern[index])) return "";
  int table = prosody.tableHertz(state.pattern[index] - '0');
  if (table == 0) return "";
  // Example: a table value of 100, pitchFactor 1.0 and hertz 230 give 23000 / 100 = 230.
  int64_t hz = truncatedInRange(table * pitchFactor * prosody.hertz()) / 100;
  return " " + decimal(position) + " " + decimal(hz);
}

void addGlue(const std::string& current, const ProsodyState& state, const DiphoneList& diphones, Lines& out) {
  // Nothing is added when the pair exists. Otherwise "r2" gets a pause if "r2-_" exists, a phoneme
  // with a pair to "y" gets "y 50", and anything else gets "_ 50".
  if (diphones.has(state.previous, current)) return;
  if (state.previous == "r2" && diphones.has("r2", "_")) out.push_back("_ 50");
  else if (diphones.has(state.previous, "y")) out.push_back("y 50");
  else out.push_back("_ 50");
}

}  // namespace

Lines applyProsody(const Lines& phonemeLines, const ProsodyTables& prosody, const DiphoneList& diphones,
                   double pitchFactor, double durationFactor) {
  ProsodyState state;
  Lines out;
  for (size_t i = 0; i < phonemeLines.size(); ++i) {
    std::string_view line = phonemeLines[i];
    if (isHeader(line)) {
      state.pattern = line.substr(1, 3);
      out.push_back(";" + std::string(line.substr(5)));
      // The length includes the ";", so a 13-letter word gives 14 and is shortened to 80%.
      state.wordLength = out.back().size();
      state.pitchState = 0;
      continue;
    }
    if (line.empty()) {
      // An empty line ends a word: it resets the multiplier and is copied to the output as a blank
      // line.
      state.multiplier = 100;
      out.emplace_back();
      continue;
    }
    // A '>' marks a stressed phoneme: it gets 145% duration and step 2, so its pitch point is the
    // stressed one.
    if (line[0] == '>') {
      line.remove_prefix(1);
      if (!line.empty() && line[0] == '\xA8') line.remove_prefix(1);
      state.multiplier = 145;
      state.pitchState = 2;
    } else if (line[0] == '\xA8') {
      line.remove_prefix(1);
      state.multiplier = 100;
    }
    if (line.empty()) continue;  // a mark without a phoneme says nothing
    bool pause = line[0] == '_';
    std::string phoneme = pause ? "_" : std::string(line);
    int64_t ms = pause ? pauseDuration(line, prosody) : prosody.duration(phoneme);
    // Only phonemes before the stress are shortened, and pauses never are.
    if (!pause && state.pitchState < 2) {
      if (state.wordLength > 13) ms = ms * 80 / 100;
      else if (state.wordLength > 9) ms = ms * 90 / 100;
    }
    // Example: 100 ms at multiplier 145 with durationFactor 1.0 gives 14500 / 100 = 145.
    int64_t duration = truncatedInRange(static_cast<double>(ms * state.multiplier) * durationFactor) / 100;
    std::string mbrola = phoneme + " " + decimal(duration);
    // A phoneme is the last of its word when the next line is empty or there is no next line.
    bool lastOfWord = i + 1 == phonemeLines.size() || phonemeLines[i + 1].empty();
    if (!pause) mbrola += pitchPoint(state, lastOfWord, prosody, pitchFactor);
    // The glue goes before the phoneme's own line. previous is not reset between words, so pairs
    // across a word boundary are checked too.
    addGlue(phoneme, state, diphones, out);
    out.push_back(std::move(mbrola));
    state.previous = phoneme;
  }
  return out;
}

}  // namespace tamiral
