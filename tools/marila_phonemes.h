// The Portuguese engine's phoneme set with the espeak-ng pt-br phoneme each
// is said with: voicecut cuts the voice by it, and the fidelity benchmark
// has espeak-ng say the lines our engine says.
#pragma once

namespace marila_phonemes {

enum class Kind { Vowel, Reduced, Glide, NasalGlide, Stop, Consonant, Pause };

struct Phoneme {
  const char* name;
  const char* espeak;
  Kind kind;
};

// Our names (data/marilatts/README.md) and the espeak-ng pt-br phoneme each
// is said with. espeak-ng has no nasal glides of its own: after a nasal
// vowel its plain glides are nasalised.
inline constexpr Phoneme kPhonemes[] = {
    {"a", "a", Kind::Vowel},      {"ax", "&", Kind::Reduced},  {"e", "e", Kind::Vowel},
    {"eh", "E", Kind::Vowel},     {"i", "i", Kind::Vowel},     {"ix", "y", Kind::Reduced},
    {"o", "o", Kind::Vowel},      {"oh", "O", Kind::Vowel},    {"u", "u", Kind::Vowel},
    {"ux", "U", Kind::Reduced},   {"an", "&~", Kind::Vowel},   {"en", "e~", Kind::Vowel},
    {"in", "i~", Kind::Vowel},    {"on", "o~", Kind::Vowel},   {"un", "u~", Kind::Vowel},
    {"y", "j", Kind::Glide},      {"w", "w", Kind::Glide},     {"yn", "j", Kind::NasalGlide},
    {"wn", "w", Kind::NasalGlide}, {"p", "p", Kind::Stop},     {"b", "b", Kind::Stop},
    {"t", "t", Kind::Stop},       {"d", "d", Kind::Stop},      {"k", "k", Kind::Stop},
    {"g", "g", Kind::Stop},       {"f", "f", Kind::Consonant}, {"v", "v", Kind::Consonant},
    {"m", "m", Kind::Consonant},  {"n", "n", Kind::Consonant}, {"l", "l", Kind::Consonant},
    {"s", "s", Kind::Consonant},  {"z", "z", Kind::Consonant}, {"sh", "S", Kind::Consonant},
    {"zh", "Z", Kind::Consonant}, {"ts", "tS", Kind::Stop},    {"dz", "dZ", Kind::Stop},
    {"nh", "n^", Kind::Consonant}, {"lh", "l^", Kind::Consonant}, {"r", "*", Kind::Consonant},
    {"rr", "x", Kind::Consonant}, {"r2", "r", Kind::Consonant}, {"s2", "s", Kind::Consonant},
    {"_", "_", Kind::Pause},
};

}  // namespace marila_phonemes
