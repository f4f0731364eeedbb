/*
 * Compiles a program line's text once into a CompiledLine holding its command entry, the offsets
 * of its word and arguments, and for SEJA, SOMA, ENQUANTO, SE and the FIM ENQUANTO or FIM REPETE
 * ends a form with operands read ahead. Offsets rather than views are kept, so the caller passes
 * the line's text again whenever it runs. At run time a line goes either to its handler on the
 * text or straight to the operand routines; runStoredLines steps through a stored program and sets
 * the error flag from each line, and runRestrictedLine fails lines whose word is refused.
 */
#include "engine/compiled_line.h"

#include "commands/arithmetic.h"
#include "engine/engine.h"
#include "engine/flow.h"
#include "engine/program_index.h"
#include "runtime/command_table.h"
#include "text/text.h"

namespace tamiral {

namespace {

// A line with an unknown word has no entry and matches no handler.
bool handledBy(const CompiledLine& line, CommandHandler handler) {
  return line.entry && line.entry->handler == handler;
}

// SOMA v n: what cmdSoma reads before it adds; text after n is ignored there.
bool compileSoma(std::string_view args, CompiledLine::Operands& operands) {
  std::optional<CompiledValue> target = compileVariable(args);
  // SOMA needs both a variable and something after it to read as the amount.
  if (!target || args.empty()) return false;
  std::optional<CompiledValue> amount = compileValue(args);
  if (!amount) return false;
  operands.target = std::move(*target);
  operands.amount = std::move(*amount);
  return true;
}

bool compileEnquanto(std::string_view args, CompiledLine::Operands& operands) {
  operands.condition = compileCondition(args);
  return operands.condition.has_value();
}

// Declared ahead because compileSe compiles the line inside a one-line SE by calling back into it.
CompiledLine compileNested(std::string_view text, int depth);

// A one-line SE nested deeper than it may run stays with its text.
bool compileSe(std::string_view args, CompiledLine::Operands& operands, int depth) {
  // At kMaxNestedSe or deeper the SE is not compiled, so the line keeps kCommand and runs from its
  // text.
  if (depth >= kMaxNestedSe) return false;
  operands.condition = compileCondition(args);
  if (!operands.condition) return false;
  if (!args.empty()) {
    operands.innerText = std::string(args);
    // The inner text is copied into the operands so the inner line's offsets refer to a string
    // stored beside it; nesting depth grows by one.
    operands.inner = std::make_unique<CompiledLine>(compileNested(operands.innerText, depth + 1));
  }
  return true;
}

// The head as the end of the loop reads it again: the whole line folded.
void compileRepeatHead(std::string_view text, CompiledLine::Operands& operands) {
  std::string folded = upperPt(trimBlanks(text));
  // If there is no space, npos + 1 wraps to 0 and the whole folded line is read as arguments.
  std::string_view args = std::string_view(folded).substr(folded.find(' ') + 1);
  std::optional<CompiledValue> variable = compileVariable(args);
  if (!variable || args.empty()) return;
  std::optional<CompiledValue> count = compileValue(args);
  if (!count) return;
  operands.repeatVariable = std::move(*variable);
  operands.repeatCount = std::move(*count);
}

void compileOperands(CompiledLine& line, std::string_view text, int depth) {
  std::string_view args = line.args(text);
  auto operands = std::make_unique<CompiledLine::Operands>();
  // The first handler whose compile step succeeds chooses the form; on failure the line keeps
  // kCommand with no operands.
  if (handledBy(line, cmdSeja) && (operands->assignment = compileSeja(args))) {
    line.form = CompiledLine::Form::kSeja;
  } else if (handledBy(line, cmdSoma) && compileSoma(args, *operands)) {
    line.form = CompiledLine::Form::kSoma;
  } else if (handledBy(line, cmdEnquanto) && compileEnquanto(args, *operands)) {
    line.form = CompiledLine::Form::kEnquanto;
  } else if (handledBy(line, cmdSe) && compileSe(args, *operands, depth)) {
    line.form = CompiledLine::Form::kSe;
  } else if (handledBy(line, cmdFim) && equalsKeyword(args, "ENQUANTO")) {
    line.form = CompiledLine::Form::kFimEnquanto;
    // The FIM forms need no operands, so none are attached.
    return;
  } else if (handledBy(line, cmdFim) && equalsKeyword(args, "REPETE")) {
    line.form = CompiledLine::Form::kFimRepete;
    return;
  } else if (handledBy(line, cmdRepete) && !args.empty()) {
    compileRepeatHead(text, *operands);
    // REPETE keeps form kCommand, so its handler still runs on the text; its operands are attached
    // only when the variable and count both read.
    if (!operands->repeatVariable) return;
  } else {
    return;
  }
  line.operands = std::move(operands);
}

CompiledLine compileNested(std::string_view text, int depth) {
  LineParts parts = splitLine(text);
  CompiledLine line;
  // A line that does nothing returns as default-constructed, without entry or offsets.
  if (parts.doesNothing) return line;
  line.form = CompiledLine::Form::kCommand;
  line.entry = findCommandEntry(upperPt(parts.word));
  line.wordBegin = static_cast<size_t>(parts.word.data() - text.data());
  line.wordLength = parts.word.size();
  // Empty arguments get offset 0 so args(text) yields an empty view.
  line.argsBegin = parts.args.empty() ? 0 : static_cast<size_t>(parts.args.data() - text.data());
  line.argsLength = parts.args.size();
  // Restriction is decided from the command word alone.
  line.refusedWhenRestricted = isRefusedWhenRestricted(parts.word);
  if (line.entry) compileOperands(line, text, depth);
  return line;
}

}  // namespace

CompiledLine compileLine(std::string_view text) { return compileNested(text, 0); }

namespace {

// Tracing and a held program start belong to the dispatch: with them, as
// for a line not compiled further, the handler runs on the text.
bool runsFromText(const Runtime& rt, const CompiledLine& line) {
  // Tracing or a held start sends even compiled forms through the handler on the text.
  return line.form == CompiledLine::Form::kCommand || rt.run.debugTrace || rt.heldStart;
}

bool runOperands(Runtime& rt, const CompiledLine& line) {
  // Records the command word in the run state before running from operands.
  rt.run.commandWord = line.entry->word;
  const CompiledLine::Operands* operands = line.operands.get();
  switch (line.form) {
    case CompiledLine::Form::kSeja: return assignCompiled(rt, *operands->assignment);
    case CompiledLine::Form::kSoma: return addCompiled(rt, operands->target, operands->amount);
    case CompiledLine::Form::kEnquanto: return runEnquanto(rt, *operands->condition);
    case CompiledLine::Form::kSe: return runSe(rt, *operands->condition, operands->inner.get(), operands->innerText);
    case CompiledLine::Form::kFimEnquanto: return endEnquanto(rt);
    case CompiledLine::Form::kFimRepete: return endRepete(rt);
    case CompiledLine::Form::kNothing:
    // kNothing reaches here only through runCompiledLine and counts as success.
    case CompiledLine::Form::kCommand: break;
  }
  return true;
}

}  // namespace

bool runCompiledLine(Runtime& rt, const CompiledLine& line, std::string_view text) {
  if (runsFromText(rt, line)) return runCommand(rt, line.entry, line.word(text), line.args(text));
  return runOperands(rt, line);
}

// Here rather than beside the run loop's caller, so the dispatch above
// inlines into the loop that runs every line.
void executeStoredLine(Runtime& rt, int n) {
  if (rt.run.textOnly) {
    // In text-only mode each line is split and parsed again on every run.
    executeLine(rt, rt.program.line(n), false);
    return;
  }
  const CompiledLine& line = rt.program.index().command(n);
  if (line.form == CompiledLine::Form::kNothing) return;
  bool ok;
  if (runsFromText(rt, line)) {
    std::string_view text = rt.program.line(n);
    ok = runCommand(rt, line.entry, line.word(text), line.args(text));
  } else {
    ok = runOperands(rt, line);
  }
  // Every executed line overwrites the error flag, which stops runStoredLines.
  rt.run.errorFlag = !ok;
}

void runStoredLines(Runtime& rt) {
  RunState& run = rt.run;
  // Runs while currentLine is at most lineCount; on an error or a stop request currentLine stays
  // at the line that ended the run.
  while (run.currentLine <= rt.program.lineCount() && !run.errorFlag && !run.stopRequested) {
    executeStoredLine(rt, run.currentLine);
    if (!run.errorFlag && !run.stopRequested) ++run.currentLine;
  }
}

bool runRestrictedLine(Runtime& rt, const CompiledLine& line, std::string_view text) {
  if (line.form == CompiledLine::Form::kNothing) return true;
  // A refused line fails without its handler running.
  bool ok = !line.refusedWhenRestricted && runCompiledLine(rt, line, text);
  rt.run.errorFlag = !ok;
  return ok;
}

}  // namespace tamiral
