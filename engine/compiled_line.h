// A stored line worked out once from its text: the command word looked up,
// and for the commands loops run most (SOMA, SE, ENQUANTO, FIM, REPETE's
// head) the operands read in advance. A pure function of the line's text:
// running it does what running the text does.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assignment.h"
#include "engine/conditions.h"
#include "engine/readers.h"
#include "runtime/runtime.h"

namespace tamiral {

struct CommandEntry;

struct CompiledLine {
  // kCommand runs the handler on the argument text; the others run from
  // the operands below.
  enum class Form { kNothing, kCommand, kSeja, kSoma, kEnquanto, kSe, kFimEnquanto, kFimRepete };

  // Operands kept apart, so a line with none stays small.
  struct Operands {
    std::optional<CompiledAssignment> assignment;  // kSeja
    CompiledValue target, amount;                // kSoma
    std::optional<CompiledCondition> condition;  // kEnquanto, kSe
    // kSe with a command after its condition: that command's text and line.
    std::string innerText;
    std::unique_ptr<CompiledLine> inner;
    // A REPETE line's variable and count as the loop's end reads them on
    // every turn: from the line folded to upper case.
    std::optional<CompiledValue> repeatVariable, repeatCount;
  };

  Form form = Form::kNothing;
  const CommandEntry* entry = nullptr;  // null for an unknown word
  size_t wordBegin = 0, wordLength = 0, argsBegin = 0, argsLength = 0;
  // A word a one-line SE may not run (it opens or closes a block).
  bool refusedWhenRestricted = false;
  std::unique_ptr<Operands> operands;

  std::string_view word(std::string_view text) const { return text.substr(wordBegin, wordLength); }
  std::string_view args(std::string_view text) const { return text.substr(argsBegin, argsLength); }
};

CompiledLine compileLine(std::string_view text);

// Runs a line compiled from text (kNothing excepted); false fails the line.
bool runCompiledLine(Runtime& rt, const CompiledLine& line, std::string_view text);

// Runs the stored lines from the current one until past the last, an error
// or a stop; each as executeStoredLine does.
void runStoredLines(Runtime& rt);

// The command of a one-line SE: as executeLine with restriction.
bool runRestrictedLine(Runtime& rt, const CompiledLine& line, std::string_view text);

}  // namespace tamiral
