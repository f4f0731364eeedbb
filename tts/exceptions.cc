/*
 * Holds a table of word replacements read from text. load keeps "word=replacement" lines, skips
 * comment lines, lines with nothing before "=", and lines after the entry limit is reached, and
 * cuts each replacement at its first "|". It then sorts the entries by word so that find can
 * binary-search them.
 */
#include "tts/exceptions.h"

#include <algorithm>

#include "text/text.h"

namespace tamiral {


void ExceptionTable::load(std::string_view fileText) {
  entries_.clear();
  forEachLine(fileText, [&](std::string_view line) {
    if (entries_.size() >= kMaxEntries) return;
    line = line.substr(0, kMaxLineLength);
    if (line.starts_with(';')) return;  // a comment: no word starts with ";"
    size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) return;
    std::string_view replacement = line.substr(equals + 1);
    replacement = replacement.substr(0, replacement.find('|'));
    entries_.push_back({std::string(line.substr(0, equals)), std::string(replacement)});
  });
  // Stable, so the first of two entries for one word is the one found.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.word < b.word; });
}

const std::string* ExceptionTable::find(std::string_view word) const {
  auto found = std::lower_bound(entries_.begin(), entries_.end(), word,
                                [](const Entry& entry, std::string_view key) { return entry.word < key; });
  // lower_bound returns the first entry that is not less than the word, so an exact comparison is
  // still needed. When a word has two entries, this is the one that came first in the file.
  if (found == entries_.end() || found->word != word) return nullptr;
  return &found->replacement;
}

}  // namespace tamiral
