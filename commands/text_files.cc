/*
 * Implements the handle-based file commands. ABRE opens a file for reading, or for appending when
 * the line ends in the trailing mark, wraps it in a TextFile stream and stores it in rt.handles
 * under the given number. ESCREVE and LÊ with a handle use that stream and leave its result code
 * in rt.run.ioStatus, which CHECA copies into a variable. Syntax and handle errors go to the
 * console through fail and make the line fail. An I/O error on an open stream only sets the
 * status.
 */
#include "commands/text_files.h"

#include <optional>
#include <string>

#include "commands/handle_table.h"
#include "console/talking_console.h"
#include "text/cp1252.h"
#include "engine/readers.h"
#include "text/text.h"
#include "platform/file_system.h"

namespace tamiral {

namespace {

constexpr std::string_view kProcessingError = "Erro no processamento de arquivo";

bool fail(Runtime& rt, std::string_view message) {
  rt.console.writeLineAndSpeak(message);
  return false;
}

// Appending creates the file when it cannot be appended to.
std::unique_ptr<File> openFor(Runtime& rt, const std::string& name, bool append) {
  if (!append) return rt.fs.open(name, OpenMode::kRead);
  std::unique_ptr<File> file = rt.fs.open(name, OpenMode::kAppend);
  // If the file cannot be opened for appending, it is opened for writing. When that also fails, as
  // in a folder that does not exist, the result is null.
  return file ? std::move(file) : rt.fs.open(name, OpenMode::kWrite);
}

}  // namespace

bool cmdAbre(Runtime& rt, std::string_view args) {
  bool append = takeTrailingMark(args);
  std::optional<int> handle = takeHandle(args);
  std::optional<std::string> name = handle ? takeValue(rt.vars, args) : std::nullopt;
  std::string shownName = name.value_or("");
  // When no handle or name was read, shownName is empty, so for example "ABRE #12 ..." reports
  // "Erro na abertura do arquivo " with no name.
  if (!name || name->empty()) return fail(rt, std::string("Erro na abertura do arquivo "_cp) + shownName);
  // A handle opened again lets go of what it held first, writing it out.
  rt.handles.close(*handle);
  std::unique_ptr<File> file = openFor(rt, *name, append);
  if (!file) return fail(rt, std::string("Erro na abertura do arquivo "_cp) + shownName);
  auto direction = append ? TextFile::Direction::kWrite : TextFile::Direction::kRead;
  rt.handles.put(*handle, std::make_unique<TextFileStream>(std::make_unique<TextFile>(std::move(file), direction)),
                 false);
  return true;
}

bool cmdFecha(Runtime& rt, std::string_view args) {
  std::optional<int> handle = takeHandle(args);
  // A handle that cannot be read fails the same way as a close that reports lost output.
  if (!handle || !rt.handles.close(*handle)) return fail(rt, "Erro no fechamento do arquivo");
  return true;
}

bool cmdChecha(Runtime& rt, std::string_view args) {
  std::optional<VarSlot> slot = takeVariable(rt.vars, args);
  if (!slot || !args.empty()) return false;
  rt.vars.setNumber(*slot, rt.run.ioStatus);
  return true;
}

bool escreveToHandle(Runtime& rt, std::string_view args, bool lineEnd) {
  // The status is reset first, so after this line it reflects only this write.
  rt.run.ioStatus = 0;
  if (args.size() < 2 || !isDigit(args[1])) return fail(rt, kProcessingError);
  // Only one digit is taken as the handle, so "ESCREVE #12 \"x\"" writes "2" and "x" to handle 1.
  int handle = args[1] - '0';
  args = trimBlanks(args.substr(2));
  std::string text;
  // With no values, a line end is written even when the trailing mark was there, so "ESCREVE #1 &"
  // writes CR LF.
  if (args.empty()) lineEnd = true;
  for (;;) {
    // Each value is read from a copy, so text that is not a value stays in args.
    std::string_view attempt = args;
    std::optional<std::string> value = takeValue(rt.vars, attempt);
    if (!value) break;
    // text never exceeds kMaxTextLength, so the subtraction cannot wrap; an over-long join fails
    // before anything is written.
    if (value->size() > kMaxTextLength - text.size()) return false;
    text += *value;
    args = attempt;
  }
  HandleRecord& record = rt.handles.at(handle);
  if (!record.open || !record.stream) return fail(rt, kProcessingError);
  rt.run.ioStatus = record.stream->writeLine(text, lineEnd);
  // The joined values are written before the leftover text is checked, so a line with trailing
  // text writes its values and still fails.
  if (!args.empty()) return false;
  rt.console.waitWhileSpeaking();  // as every ESCREVE does
  return true;
}

bool leFromHandle(Runtime& rt, std::string_view args) {
  rt.run.ioStatus = 0;
  std::optional<int> handle = takeHandle(args);
  if (!handle) return false;
  // A handle with nothing after it prints the processing error. A malformed variable fails without
  // a message.
  if (args.empty()) return fail(rt, kProcessingError);
  std::optional<VarSlot> slot = takeVariable(rt.vars, args);
  if (!slot) return false;
  HandleRecord& record = rt.handles.at(*handle);
  if (!record.open || !record.stream) return fail(rt, kProcessingError);
  // Read into the variable's own text, which keeps its buffer from line to line.
  rt.run.ioStatus = record.stream->readLine(rt.vars.text(*slot));
  return true;
}

}  // namespace tamiral
