// Agreement of a letter-to-sound front end with espeak-ng's pt-br readings
// (`espeak-ng -x`): both sides are brought to one phoneme alphabet and
// compared phoneme by phoneme, and by the stressed vowel when a word has
// more than one. Shared by the benchmarks of the built-in voice and of the
// Portuguese engine.
//
// Equivalences (espeak -> common alphabet):
//   a & -> a     e -> e     E -> E     o -> o     O -> O
//   i y I (nucleus) -> i    u U (nucleus) -> u
//   I y j (after a vowel) -> j          U w (after a vowel) -> w
//   U~ -> w, its vowel nasal
//   vowel + N, or + m/n before a consonant -> nasal vowel a~ e~ ...
//     (e I N before a consonant -> e~; at the end e~ j)
//   j / w between a consonant and a vowel -> i / u (w after k and g stays)
//   * R r -> r     x -> R     S Z tS dZ     l^ lj -> L     n^ -> J
//   @ (epenthetic vowel) - ; : , _ # -> dropped; ' marks the stressed vowel
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tamiral {

struct Phone {
  std::string symbol;  // common alphabet
  bool vowel = false;  // a nucleus
  bool stressed = false;
};

struct Reading {
  std::vector<Phone> phones;
};

struct OurReading {
  Reading reading;
  std::string shown;  // the front end's own form, UTF-8, for examples
};

Reading readEspeak(std::string_view transcription);

// PAIRS holds UTF-8 lines "word<TAB>espeak transcription". Prints the share
// of identical words and the disagreements grouped by the phoneme changes
// they contain (ours>espeak), with exampleCount words each.
int compareWithEspeak(const char* pairsPath, size_t exampleCount,
                      const std::function<OurReading(const std::string& word)>& readWord);

}  // namespace tamiral
