// The Portuguese engine's first stage: a text rewritten so that the later
// stages see only words, spaces and the punctuation ! ( ) , . : ; ?.
// Numbers become cardinal or ordinal words, abbreviations followed by ". "
// are expanded, words of consonants only are spelled, other symbols are
// named. Texts are Windows-1252 (Latin-1 for every byte the engine names).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamiral {

// Letters of the engine: A-Z, a-z and À Á Â Ã Ç É Ê Ì Í Ñ Ó Ô Õ Ù Ú Ü in
// both cases.
bool isMarilaLetter(char c);
// B-D F-H J-N P-T V-Z Ç Ñ in both cases (W and Y are consonants).
bool isMarilaConsonant(char c);

// The spoken name of a character ("interrogação", "xis", " bê"); empty for
// control characters, 127..160 and 221..223 (and their lower-case forms).
std::string_view charName(unsigned char code);

// Cardinal words of 0 <= value < 10^15 ("mil e quinhentos", "um milhão ").
std::string speakNumberWords(int64_t value);
// Ordinal words below 2000 ("vigésima primeira" for feminine), the cardinal
// from 2000 on.
std::string ordinalWords(int64_t value, bool feminine);

// The abbreviations file: lines "abbreviation=expansion", trimmed; empty
// lines and ";" lines skipped; keys upper-cased; at most 2000 entries, in
// file order.
class Abbreviations {
 public:
  static constexpr size_t kMaxEntries = 2000;
  void load(std::string_view fileText);
  // The first expansion whose key equals the upper-cased word; empty when
  // none (an entry with an empty expansion counts as none, so no word is
  // lost).
  std::string_view find(std::string_view word) const;
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string key;
    std::string expansion;
  };
  std::vector<Entry> entries_;
};

std::string normalizeText(std::string_view text, const Abbreviations& abbreviations);

}  // namespace tamiral
