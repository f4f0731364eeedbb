// The Portuguese engine's letter-to-sound stage: exceptions respell a word,
// the stress stage finds its stressed letter, and context rules turn its
// letters into phoneme lines, the phoneme that starts at or after the
// stressed letter marked with ">".
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tamiral {

using Lines = std::vector<std::string>;

struct SoundRule {
  std::string left;    // read right to left from the letter before the centre
  std::string centre;  // matched literally
  std::string right;   // read left to right from the letter after the centre
  std::string output;  // phonemes separated by "&"
};

// Rules file: "LEFT(CENTRE)RIGHT=OUTPUT|comment" lines, ";" lines are
// comments. Context symbols, right: # vowel, % word end, & one of LMNRZ,
// * a consonant but L or R follows (not consumed), + front vowel, [ word end
// or a consonant but H follows (not consumed), \ an optional S. Left: #
// vowel, % word start, ] back vowel, _ word start or a vowel, | one of NRS.
class SoundRules {
 public:
  static constexpr size_t kMaxContext = 5;
  static constexpr size_t kMaxStoredOutput = 20;
  static constexpr size_t kMaxUsedOutput = 11;

  // Lines without "(", ")" and "=" in that order, or with an empty centre,
  // are skipped. Replaces whatever was loaded before.
  void load(std::string_view fileText);

  // Appends the phoneme lines of an upper-case word and an empty line.
  // stress is the 1-based stressed position, 0 for none. Returns how many
  // letters no rule matched (they give nothing).
  size_t apply(std::string_view word, size_t stress, Lines& out) const;

  size_t size() const;

 private:
  const SoundRule* firstMatch(std::string_view word, size_t index) const;
  std::array<std::vector<SoundRule>, 256> lists_;  // by the centre's first byte
};

bool rightContextMatches(std::string_view pattern, std::string_view word, size_t end);
bool leftContextMatches(std::string_view pattern, std::string_view word, size_t start);

// Exceptions file: "WORD=RESPELLING|comment"; lines upper-cased, at most 255
// characters read, at most 15000 entries, found by binary search.
class ExceptionWords {
 public:
  static constexpr size_t kMaxEntries = 15000;
  static constexpr size_t kMaxLineLength = 255;
  void load(std::string_view fileText);
  // The respelling of an upper-case word; when absent, final S and M are
  // moved one by one into a suffix and the shorter word tried (the suffix
  // follows the respelling). The word itself when nothing is found.
  std::string find(std::string_view word) const;
  size_t size() const { return entries_.size(); }

 private:
  const std::string* lookUp(std::string_view word) const;
  struct Entry {
    std::string word;
    std::string respelling;
  };
  std::vector<Entry> entries_;
};

// Pattern lines ("555|casa") to phoneme lines: per token the header
// ";" + pattern line, then its phonemes and an empty line; "__" for a
// sentence boundary, "_" + the mark for punctuation; "__" at the end. A
// word's final r2 or s2 becomes r or z before a vowel.
Lines transcribeTokens(const Lines& patternLines, const SoundRules& rules, const ExceptionWords& exceptions);

}  // namespace tamiral
