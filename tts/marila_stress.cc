/*
 * Finds the 1-based stressed letter of a word. It lower-cases Latin-1 capitals and returns the
 * last accented vowel if there is one, or 0 when there is no vowel at all. Otherwise it runs a
 * small state machine over the letters from the end, each step updating the candidate b until a
 * state stops the scan. isUnstressedWord separately picks words given no stress at all.
 */
#include "tts/marila_stress.h"

#include <string>

#include "text/cp1252.h"

namespace tamiral {

namespace {

char lowerLatin1(char c) {
  auto byte = static_cast<unsigned char>(c);
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7)) return static_cast<char>(byte + 0x20);
  return c;
}

bool isIn(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

constexpr std::string_view kAccented = "àáâãéêíóôõú"_cp;
constexpr std::string_view kVowels = "aeiouwyü"_cp;

// For "casa", read from the end: "a" sets b=4 (S1), "s" goes to S2, and "a" sets b=2 and stops.
// For "isso", the letters run out in S3 with b=1, and that value is returned.
enum class State { S0, S1, S2, S3, S4, S5, S10, S20, S21, S30, S40, Stop };

// One step of the scan over letter c at position i; b is the result so far.
State step(State state, char c, size_t i, size_t& b) {
  bool aeo = isIn(c, "aeo");
  bool gq = c == 'g' || c == 'q';
  switch (state) {
    case State::S0:
      if (aeo) return b = i, State::S1;
      if (c == 'u') return b = i, State::S10;
      if (c == 'i') return b = i, State::S20;
      if (c == 's') return State::S0;
      if (c == 'm') return State::S40;
      return State::S30;
    case State::S1:
      if (c == 'u') return State::S4;
      if (isIn(c, kVowels)) return b = i, State::Stop;
      return State::S2;
    case State::S2:
      if (aeo) return b = i, State::Stop;
      if (c == 'i' || c == 'u') return b = i, State::S3;
      return State::S2;
    case State::S3:
      if (aeo) return b = i, State::Stop;
      if (c == 'u') return State::S5;
      return State::Stop;
    // This state covers a, e or o preceded by u. Before g or q, the vowel after the u is the
    // candidate (i+2): "pague" goes on to return 2. Otherwise the u itself is stressed (i+1), so
    // "lua" returns 2.
    case State::S4:
      if (gq) return b = i + 2, State::S2;
      return b = i + 1, State::Stop;
    case State::S5:
    case State::S21:
      b = gq ? i + 2 : i + 1;
      return State::Stop;
    case State::S10:
      if (isIn(c, "aeio")) return b = i, State::Stop;
      return State::Stop;
    case State::S20:
      if (aeo) return b = i, State::S20;
      if (c == 'u') return State::S21;
      return State::Stop;
    case State::S30:
      if (isIn(c, kVowels)) return b = i, State::Stop;
      return State::S30;
    case State::S40:
      if (isIn(c, "iou")) return b = i, State::Stop;
      if (c == 'a' || c == 'e') return b = i, State::S1;
      return State::S0;
    case State::Stop:
      break;
  }
  return State::Stop;
}

}  // namespace

size_t stressPosition(std::string_view word) {
  std::string lower(word);
  for (char& c : lower) c = lowerLatin1(c);
  bool anyVowel = false;
  for (size_t i = lower.size(); i > 0; --i) {
    if (isIn(lower[i - 1], kAccented)) return i;
    anyVowel = anyVowel || isIn(lower[i - 1], kVowels);
  }
  if (!anyVowel) return 0;
  size_t b = 0;
  State state = State::S0;
  for (size_t i = lower.size(); i > 0 && state != State::Stop; --i) state = step(state, lower[i - 1], i, b);
  return b;
}

bool isUnstressedWord(std::string_view upperWord) {
  // Length counts bytes of the upper-case word.
  if (upperWord.size() <= 2) return true;
  for (std::string_view w : {"POR"_cp, "DAS"_cp, "DOS"_cp, "COM"_cp, "NÃO"_cp, "SIM"_cp}) {
    if (upperWord == w) return true;
  }
  return false;
}

}  // namespace tamiral
