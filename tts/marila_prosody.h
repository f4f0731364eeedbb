// Rhythm and melody of the Portuguese engine: tokens tagged with classes,
// an intonation pattern per token chosen by rules over the classes around
// it, and phoneme lines turned into MBROLA lines with durations, pitch
// points and glue where the voice lacks a diphone.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tts/marila_rules.h"

namespace tamiral {

struct IntonationRule {
  std::string previous, current, next;  // empty: any class
  std::string pattern;                   // three digits, the first may be "?"
};

// The prosody file: sections [DURAÇÃO] (phoneme=ms), [CHAVES] (word=class)
// and [PROSÓDIA] (HERTZ=, TABHERTZ= and PREV|CUR|NEXT=PATTERN rules).
class ProsodyTables {
 public:
  static constexpr size_t kMaxDurations = 100;
  static constexpr size_t kMaxKeys = 1000;
  static constexpr size_t kMaxRules = 300;

  // False when the file is unusable; messages receives what the user is
  // told (some problems are told and loading goes on). Replaces whatever was
  // loaded before.
  bool load(std::string_view fileText, std::vector<std::string>& messages);

  // Duration in ms of a phoneme (or pause such as "_,"), 100 when absent.
  int duration(std::string_view phoneme) const;
  bool listsDuration(std::string_view phoneme) const;
  // The class of an upper-case word, "XX" when it is no key word.
  std::string_view wordClass(std::string_view upperWord) const;
  const std::vector<IntonationRule>& rules() const { return rules_; }
  int hertz() const { return hertz_; }
  int tableHertz(int digit) const { return tabHertz_[digit]; }

 private:
  bool loadDurations(const std::vector<std::string_view>& lines, std::vector<std::string>& messages);
  bool loadKeys(const std::vector<std::string_view>& lines, std::vector<std::string>& messages);
  bool loadSettingsAndRules(const std::vector<std::string_view>& lines, std::vector<std::string>& messages);

  std::vector<std::pair<std::string, int>> durations_;
  std::vector<std::pair<std::string, std::string>> keys_;  // sorted by word
  std::vector<IntonationRule> rules_;
  int hertz_ = 230;
  std::array<int, 10> tabHertz_{};
};

// The diphones the voice has, "A-B" names compared without regard to case.
class DiphoneList {
 public:
  void load(std::string_view fileText);
  bool has(std::string_view first, std::string_view second) const;
  size_t size() const { return pairs_.size(); }

 private:
  std::vector<std::string> pairs_;  // upper case, sorted
};

// "[--]" first and after ! . ?; "[" + class + "]" + token otherwise.
Lines tokenizeText(std::string_view normalized, const ProsodyTables& prosody);
// "ddd|token" per token line; "555" when no rule applies.
Lines assignPatterns(const Lines& tokenLines, const ProsodyTables& prosody, bool rulesOn = true);
Lines applyProsody(const Lines& phonemeLines, const ProsodyTables& prosody, const DiphoneList& diphones,
                   double pitchFactor, double durationFactor);

}  // namespace tamiral
