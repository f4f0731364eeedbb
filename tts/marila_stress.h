// Which letter of a word carries its stress: a written accent when there is
// one, else the Portuguese default rules (next-to-last syllable after a
// final a, e, o with or without s or m; last syllable after most other
// endings) as a right-to-left scan.
#pragma once

#include <string_view>

namespace tamiral {

// 1-based position of the stressed letter; 0 when the word has no vowel.
size_t stressPosition(std::string_view word);

// Words that get no stress mark: every word of at most two characters, and
// POR DAS DOS COM NÃO SIM (the word upper-cased).
bool isUnstressedWord(std::string_view upperWord);

}  // namespace tamiral
