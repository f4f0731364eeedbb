/*
 * Implements EXECUTA, EXISTEPROG, ESPERA, ENVIACMD, CMD, ALARME and HANDLE. EXECUTA counts
 * trailing "&" signs to choose how the child starts. With none it runs in the foreground with the
 * terminal lent. With one the request waits in rt.heldStart until startHeldProgram. Two starts it
 * hidden, three piped with its pipes kept in rt.pipedChild, and four or more detached. ENVIACMD
 * writes lines to the piped child's input, and readPipedOutput drains its output and error pipes.
 */
#include "automation/program_commands.h"

#include <algorithm>
#include <optional>

#include "automation/command_lines.h"
#include "automation/window_commands.h"
#include "engine/engine.h"
#include "engine/readers.h"
#include "text/cp1252.h"
#include "text/text.h"

namespace tamiral {

namespace {

// Used when the TEMPOESPERAPROGVOLTAR setting is missing or outside 0 to 1000.
constexpr int kDefaultReturnPauseMs = 1000;
constexpr int kPipedInputPauseMs = 100;
constexpr int kTitleRoundMs = 500;
constexpr size_t kTitleLength = 249;
constexpr size_t kPipeReadLimit = 65535;
constexpr int kPipeWriteLimitMs = 5000;
constexpr int kMaxAlarm = 20000;
constexpr std::string_view kCrLf = "\r\n";

// Trailing "&" signs, blanks between them allowed.
int takeAmpersands(std::string_view& text) {
  int count = 0;
  text = trimBlanks(text);
  // "prog & &" gives 2 and leaves "prog".
  while (!text.empty() && text.back() == '&') {
    text.remove_suffix(1);
    text = trimBlanks(text);
    ++count;
  }
  return count;
}

// A count of 1 maps to kDetached too, but cmdExecuta handles it before anything starts.
ChildMode modeFor(int ampersands) {
  switch (ampersands) {
    case 0: return ChildMode::kForeground;
    case 2: return ChildMode::kHidden;
    case 3: return ChildMode::kPiped;
    default: return ChildMode::kDetached;
  }
}

// A bare name is looked for in the working folder through its drive
// layers first (a program the user's layer lacks may be in the installed
// one), then as the launcher finds it.
std::optional<std::string> findProgramFrom(Runtime& rt, std::string_view program) {
  // Only bare names are looked up here; names containing a slash or backslash go straight to
  // findProgram.
  if (!program.empty() && program.find_first_of("/\\") == std::string_view::npos) {
    std::string here = rt.fs.nativePath(utf8ToCp1252(program));
    // A result without '/' gets "./", so it is a path relative to the working folder rather than a
    // bare name.
    if (here.find('/') == std::string::npos) here = "./" + here;
    if (!findExecutable(here).empty()) return here;
  }
  return findProgram(program, "");
}

ProgramResolver resolverFor(Runtime& rt) {
  return {[&rt](std::string_view path) { return rt.fs.nativePath(path); },
          [&rt](std::string_view program) { return findProgramFrom(rt, program); },
          [](std::string_view path) { return pathExists(path); },
          programConventions().commandLineText};
}

// Waits in 10 ms steps until speech ends or a key is pressed.
void waitWhileSpeaking(Runtime& rt) {
  while (rt.console.isSpeaking() && !rt.console.keyPressed()) rt.console.delayMs(10);
}

int returnPauseMs(Runtime& rt) {
  std::optional<int32_t> ms = toInt(rt.console.readSetting("TAMIRAL", "TEMPOESPERAPROGVOLTAR"));
  // A setting of "250" gives 250; "-1", "5000" or a non-number gives 1000.
  if (!ms || *ms < 0 || *ms > 1000) return kDefaultReturnPauseMs;
  return *ms;
}

// The program gets the terminal until it ends; then the console is ours and
// drawn again.
bool runInForeground(Runtime& rt, const ChildRequest& request) {
  // The terminal is lent even if the start fails, and always taken back.
  rt.console.lendTerminal();
  std::optional<StartedChild> child = rt.processes->start(request);
  if (child) rt.processes->waitForExit(child->pid, -1);
  rt.console.takeTerminalBack();
  if (!child) return false;
  // The return pause happens only after a child actually ran.
  rt.console.waitMs(returnPauseMs(rt));
  return true;
}

void keepPipedChild(Runtime& rt, const ChildPipes& pipes) {
  // The earlier child goes on unread; its pipes stay open so it is not
  // killed by writing to a closed one.
  if (rt.pipedChild.output >= 0) rt.retiredPipes.push_back(rt.pipedChild);
  // The retired child's pipes stay in retiredPipes; only the newest child is written to and read.
  rt.pipedChild = pipes;
}

// Up to 65535 bytes waiting in a pipe, up to the first zero byte.
std::string waitingText(int fd) {
  std::string bytes = readWaitingBytes(fd, kPipeReadLimit);
  size_t zero = bytes.find('\0');
  // "ab\0cd" gives "ab".
  if (zero != std::string::npos) bytes.resize(zero);
  // Bytes that are not valid UTF-8 are kept as they are.
  return isValidUtf8(bytes) ? utf8ToCp1252(bytes) : bytes;
}

bool writeAll(Runtime& rt, int fd, std::string_view bytes) {
  int waitedMs = 0;
  while (!bytes.empty()) {
    // A result of 0 means nothing was accepted; the loop then waits 10 ms. A negative result gives
    // up at once.
    long put = writeSomeBytes(fd, bytes);
    if (put > 0) {
      bytes.remove_prefix(static_cast<size_t>(put));
      continue;
    }
    if (put < 0) return false;
    // waitedMs never resets after progress, so the 5000 ms limit covers every stall of one call
    // together.
    if (waitedMs >= kPipeWriteLimitMs) return false;
    rt.console.waitMs(10);
    waitedMs += 10;
  }
  return true;
}

std::string foldedProgramName(std::string_view name) {
  // " notepad.exe " gives "NOTEPAD".
  std::string upper = upperPt(trimBlanks(name));
  if (upper.ends_with(".EXE")) upper.resize(upper.size() - 4);
  return upper;
}

std::string_view fileNamePart(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool nameMatches(const std::string& wanted, std::string_view path) {
  if (path.empty()) return false;
  // Matches either the file name or the whole path, so "C:\x\CALC.EXE" matches "calc".
  return foldedProgramName(fileNamePart(path)) == wanted || foldedProgramName(path) == wanted;
}

// The foreground window's title; without another desktop window, the
// console's own.
std::string foregroundTitle(Runtime& rt) {
  std::string title = foregroundWindowTitle(rt, kTitleLength);
  // The console title is cut to the same 249 characters.
  if (title.empty()) title = rt.console.windowTitle().substr(0, kTitleLength);
  return title;
}

bool waitForTitle(Runtime& rt, int32_t seconds, std::string_view text) {
  std::string wanted = upperPt(text);
  // Two checks per second at 500 ms each, so 3 seconds gives 6 checks. Zero or negative seconds
  // checks nothing and gives false.
  for (int64_t round = 0; round < 2 * static_cast<int64_t>(seconds); ++round) {
    // Case-insensitive substring match on the title.
    if (upperPt(foregroundTitle(rt)).find(wanted) != std::string::npos) return true;
    rt.console.waitMs(kTitleRoundMs);
  }
  return false;
}

// The whole pause, in pieces the console's delay takes.
void pauseMs(Runtime& rt, int64_t milliseconds) {
  while (milliseconds > 0) {
    // 150000 ms is waited as 60000, 60000 and 30000. Zero or negative waits nothing.
    int piece = static_cast<int>(std::min<int64_t>(milliseconds, 60000));
    rt.console.waitMs(piece);
    milliseconds -= piece;
  }
}

std::optional<int32_t> alarmValue(Runtime& rt, std::string_view& text) {
  std::optional<std::string> value = takeValue(rt.vars, text);
  if (!value) return std::nullopt;
  std::optional<int32_t> number = toInt(*value);
  // Frequency and duration must both lie within 0 to 20000.
  if (!number || *number < 0 || *number > kMaxAlarm) return std::nullopt;
  return number;
}

}  // namespace

bool cmdExecuta(Runtime& rt, std::string_view args) {
  // The "&" signs are taken from the end before the value is read.
  int ampersands = takeAmpersands(args);
  std::optional<std::string> value = takeValue(rt.vars, args);
  // Text left after the value fails the command.
  if (!value || !trimBlanks(args).empty()) return false;
  std::optional<LaunchPlan> plan = planLaunch(splitProgramValue(*value), resolverFor(rt));
  if (!plan) return false;
  // No child starts while the console is still speaking, unless a key cuts the speech short.
  waitWhileSpeaking(rt);
  ChildRequest request;
  request.arguments = plan->arguments;
  request.name = plan->name;
  request.document = plan->document;
  request.verbatim = plan->verbatim;
  request.mode = modeFor(ampersands);
  if (request.mode == ChildMode::kForeground) return runInForeground(rt, request);
  if (ampersands == 1) {
    // Held: if the run ends before anything but a pause, the program takes
    // our place in the terminal; otherwise it starts detached.
    if (!request.document && findExecutable(request.arguments[0]).empty()) return false;
    // Starts any earlier held request first, so only one request waits at a time.
    startHeldProgram(rt);
    rt.heldStart = request;
    return true;
  }
  std::optional<StartedChild> child = rt.processes->start(request);
  if (!child) return false;
  if (request.mode == ChildMode::kPiped) keepPipedChild(rt, child->pipes);
  return true;
}

void startHeldProgram(Runtime& rt) {
  if (!rt.heldStart) return;
  // The request is moved out and cleared before starting, so a second call does nothing.
  ChildRequest request = std::move(*rt.heldStart);
  rt.heldStart.reset();
  rt.processes->start(request);
}

bool programRunning(std::string_view name, const std::vector<RunningProgram>& system,
                    const std::vector<ChildInfo>& ours) {
  std::string wanted = foldedProgramName(name);
  // A blank name never matches.
  if (wanted.empty()) return false;
  // System processes are checked first, then children started here, each by path and by name.
  for (const RunningProgram& program : system)
    if (nameMatches(wanted, program.path) || nameMatches(wanted, program.name)) return true;
  for (const ChildInfo& child : ours)
    if (nameMatches(wanted, child.name) || nameMatches(wanted, child.program)) return true;
  return false;
}

bool cmdExisteprog(Runtime& rt, std::string_view args) {
  std::optional<std::string> value = takeValue(rt.vars, args);
  if (!value) return false;
  std::optional<VarSlot> slot = takeVariable(rt.vars, args);
  if (!slot) return false;
  // The CP1252 value is converted to UTF-8 before matching.
  std::string name = cp1252ToUtf8(trimBlanks(*value));
  bool running = programRunning(name, runningPrograms(), rt.processes->children());
  rt.vars.set(*slot, running ? "1" : "0");
  return true;
}

bool cmdEspera(Runtime& rt, std::string_view args) {
  args = trimBlanks(args);
  if (args.empty()) return false;
  // ioStatus is reset on each ESPERA and becomes 1 only when a title wait runs out.
  rt.run.ioStatus = 0;
  bool milliseconds = startsWithKeyword(args, "MS");
  // Removes just the two letters; takeValue then reads the count.
  if (milliseconds) args.remove_prefix(2);
  std::optional<std::string> count = takeValue(rt.vars, args);
  if (!count) return false;
  std::optional<int32_t> n = toInt(*count);
  if (!n) return false;
  std::optional<std::string> title = takeValue(rt.vars, args);
  if (!title) {
    // "ESPERA 3" pauses 3000 ms and "ESPERA MS 250" pauses 250 ms. int64_t keeps n * 1000 from
    // overflowing int32_t.
    pauseMs(rt, milliseconds ? int64_t{*n} : int64_t{*n} * 1000);
    return true;
  }
  // With a title the count is seconds for waitForTitle, whether or not MS was given.
  if (!waitForTitle(rt, *n, *title)) rt.run.ioStatus = 1;
  return true;
}

std::string readPipedOutput(Runtime& rt) {
  std::string output = waitingText(rt.pipedChild.output);
  std::string text;
  if (!output.empty()) {
    // Output and error are joined by CRLF; if there is no output, only the error text is used. A
    // final CRLF is added when anything was read.
    text = output + std::string(kCrLf) + waitingText(rt.pipedChild.error);
  } else {
    text = waitingText(rt.pipedChild.error);
  }
  if (!text.empty()) text += kCrLf;
  return text;
}

bool cmdEnviacmd(Runtime& rt, std::string_view args) {
  args = trimBlanks(args);
  std::optional<std::string> value = takeValue(rt.vars, args);
  if (!value) return false;
  // Without a piped child the command succeeds and writes nothing.
  if (rt.pipedChild.input < 0) return true;
  rt.console.waitMs(kPipedInputPauseMs);
  // The child reads lines as its own system writes them.
  ProgramConventions conventions = programConventions();
  std::string line = conventions.utf8 ? cp1252ToUtf8(*value) : *value;
  // The line end follows programConventions. The command succeeds whatever writeAll returns.
  writeAll(rt, rt.pipedChild.input, line.append(conventions.lineEnd));
  return true;
}

bool cmdCmd(Runtime& rt, std::string_view args) {
  std::optional<std::string> value = takeValue(rt.vars, args);
  if (!value || !trimBlanks(args).empty()) return false;
  // Runs the value as a script line through executeLine, passing true.
  return executeLine(rt, *value, true);
}

bool cmdAlarme(Runtime& rt, std::string_view args) {
  std::optional<int32_t> frequency = alarmValue(rt, args);
  if (!frequency) return false;
  std::optional<int32_t> duration = alarmValue(rt, args);
  if (!duration) return false;
  // Both values passed the 0 to 20000 check in alarmValue.
  rt.console.playToneWait(*frequency, *duration);
  return true;
}

bool cmdHandle(Runtime& rt, std::string_view args) {
  std::optional<VarSlot> slot = takeVariable(rt.vars, args);
  if (!slot) return false;
  // Stores the console window id as decimal text.
  rt.vars.set(*slot, std::to_string(consoleWindowId()));
  return true;
}

}  // namespace tamiral
