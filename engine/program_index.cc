/*
 * Builds lookup tables from the stored lines for the flow commands. For each line it keeps the
 * compiled form, a normalised text (trimmed, upper-cased, runs of spaces collapsed), a label map,
 * and per block kind the nearest end line below and the nearest head line above. Entry 0 of the
 * per-line tables stays empty and serves as the answer for any line out of range. A query returns
 * 0 where no such line exists.
 */
#include "engine/program_index.h"

#include "engine/compiled_line.h"
#include "text/cp1252.h"
#include "engine/program_store.h"
#include "text/text.h"

namespace tamiral {

namespace {

// Position k in both arrays is the same block kind, and it is the position the per-kind tables are
// indexed by.
constexpr std::string_view kEndTexts[] = {"FIM SE", "FIM ENQUANTO", "FIM REPETE"};
constexpr std::string_view kHeadWords[] = {"SE", "ENQUANTO", "REPETE"};

// The first word of a line: the characters before its first space; a line
// without a space has none. Collapsing runs of spaces changes neither, so the
// normalised text serves.
std::string_view firstWord(std::string_view folded) {
  size_t space = folded.find(' ');
  return space == std::string_view::npos ? std::string_view() : folded.substr(0, space);
}

}  // namespace

// Blank, comment (*) and label (@) lines give empty parts, including indented ones, since the text
// is trimmed first. The word ends at the first space only, and the arguments are trimmed again.
LineParts splitLine(std::string_view text) {
  text = trimBlanks(text);
  if (text.empty() || text.front() == '*' || text.front() == '@') return {};
  size_t space = text.find(' ');
  if (space == std::string_view::npos) return {false, text, {}};
  return {false, text.substr(0, space), trimBlanks(text.substr(space + 1))};
}

// "  fim   se " becomes "FIM SE": blanks are trimmed, each run of spaces becomes one, and every
// character is folded to upper case.
std::string normaliseLine(std::string_view line) {
  std::string text;
  text.reserve(line.size());
  for (char c : trimBlanks(line)) {
    if (c == ' ' && !text.empty() && text.back() == ' ') continue;
    text += upperPtChar(c);
  }
  return text;
}

ProgramIndex::ProgramIndex() = default;
ProgramIndex::~ProgramIndex() = default;

void ProgramIndex::build(const ProgramStore& program) {
  lineCount_ = program.lineCount();
  normalised_.assign(lineCount_ + 1, std::string());
  commands_.clear();
  commands_.resize(lineCount_ + 1);
  labels_.clear();
  for (int n = 1; n <= lineCount_; ++n) {
    const std::string& line = program.line(n);
    commands_[n] = compileLine(line);
    // Lines compiled to nothing keep an empty normalised text, so a comment or label can never
    // match an end text or a head word.
    if (commands_[n].form != CompiledLine::Form::kNothing) normalised_[n] = normaliseLine(line);
    // The key is everything after the @, folded; emplace keeps the first line for a repeated name.
    if (!line.empty() && line.front() == '@') labels_.emplace(upperPt(std::string_view(line).substr(1)), n);
  }
  for (size_t kind = 0; kind < 3; ++kind) {
    nextEnd_[kind].assign(lineCount_ + 1, 0);
    for (int n = lineCount_, next = 0; n >= 0; --n) {
      nextEnd_[kind][n] = next;
      if (n > 0 && normalised_[n] == kEndTexts[kind]) next = n;
    }
    // Forward pass, one entry past the last line: entry n holds the nearest head strictly above n,
    // so entry lineCount+1 holds the last head. A head needs a space after its word, so a bare
    // "REPETE" is no head.
    previousHead_[kind].assign(lineCount_ + 2, 0);
    for (int n = 1, previous = 0; n <= lineCount_ + 1; ++n) {
      previousHead_[kind][n] = previous;
      if (n <= lineCount_ && firstWord(normalised_[n]) == kHeadWords[kind]) previous = n;
    }
  }
}

int ProgramIndex::clamp(int line) const { return line < 0 ? 0 : line > lineCount_ ? lineCount_ : line; }

const std::string& ProgramIndex::normalised(int line) const {
  // Any line outside 1..lineCount reads entry 0, the empty text; command does the same with a
  // default compiled line.
  return normalised_[line < 1 || line > lineCount_ ? 0 : line];
}

const CompiledLine& ProgramIndex::command(int line) const {
  return commands_[line < 1 || line > lineCount_ ? 0 : line];
}

int ProgramIndex::labelLine(const std::string& foldedName) const {
  auto found = labels_.find(foldedName);
  return found == labels_.end() ? 0 : found->second;
}

int ProgramIndex::nextEnd(BlockKind kind, int line) const {
  // A line at or past the last one has no end below it.
  if (line >= lineCount_) return 0;
  return nextEnd_[slot(kind)][clamp(line)];
}

int ProgramIndex::previousHead(BlockKind kind, int line) const {
  if (line <= 1) return 0;
  return previousHead_[slot(kind)][line > lineCount_ ? lineCount_ + 1 : line];
}

}  // namespace tamiral
