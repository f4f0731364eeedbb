#include "programs/program_main.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "automation/program_commands.h"
#include "console/model_console.h"
#include "console/plain_console.h"
#include "console/terminal_front_end.h"
#include "text/cp1252.h"
#include "engine/engine.h"
#include "engine/program_store.h"
#include "runtime/runtime.h"
#include "platform/braille_display.h"
#include "platform/clock.h"
#include "platform/console_window.h"
#include "platform/accessibility.h"
#include "platform/desktop.h"
#include "platform/environment.h"
#include "platform/event_loop.h"
#include "platform/file_system.h"
#include "platform/sockets.h"
#include "platform/processes.h"
#include "platform/std_streams.h"
#include "platform/terminal.h"
#include "speech/settings.h"
#include "speech/sound_devices.h"

namespace tamiral {

namespace {

#ifndef TAMIRAL_VERSION
#define TAMIRAL_VERSION "0"
#endif

// A program started with one "&" right before a normal end is the heir: it
// takes this process's place once the run is over. After a failed run it
// starts detached, as any other.
int runLines(Runtime& rt, std::string_view name, const std::vector<std::string>& lines,
             const std::vector<std::string>& utf8Arguments, std::optional<ChildRequest>& heir) {
  resetEngine(rt);
  rt.run.textOnly = readEnvironment().linesFromText;
  rt.net.attach(makeSystemSocketLayer());
  rt.desktop = makeSystemDesktop();
  rt.accessibility = makeSystemAccessibility();
  for (const std::string& argument : utf8Arguments) rt.params.push_back(utf8ToCp1252(argument));
  if (!startEngine(rt, name)) return kExitRunError;
  int n = 0;
  for (const std::string& line : lines) addScriptLine(rt, line, ++n);
  bool ended = runScript(rt) == RunOutcome::kEnded;
  if (!ended) startHeldProgram(rt);
  heir = std::move(rt.heldStart);
  rt.heldStart.reset();
  return ended ? kExitEnded : kExitRunError;
}

// Stops the run at once, as when the console window is closed: what the
// script wrote to its files is kept.
std::function<void(int)> endRunAtOnce(Runtime*& running) {
  return [&running](int status) {
    if (running) running->handles.flushAll();
    std::exit(status);
  };
}

// The console model shown by a front end (a terminal, a window), with a
// Braille display when one is given. When the front end goes away (the
// terminal closes, the window is closed) the run stops at once.
int runOnModel(ConsoleFrontEnd& screen, ConsoleEvents& events, std::unique_ptr<BrailleDisplay> braille,
               EventLoop& loop, Settings& settings, FileSystem& fs, Clock& clock, std::string_view name,
               const std::vector<std::string>& lines, const std::vector<std::string>& utf8Arguments,
               std::optional<ChildRequest>& heir) {
  Runtime* running = nullptr;
  std::shared_ptr<ProcessLauncher> processes = makeProcessLauncher(loop);
  ModelConsole console(screen, events, settings, fs, endRunAtOnce(running), systemEditorDevices(processes));
  console.setEventLoop(loop);
  console.attachBraille(std::move(braille));
  Runtime rt(console, clock, fs);
  rt.processes = processes;
  attachSoundDevices(rt, console.speech(), settings, fs);
  running = &rt;
  int status = runLines(rt, name, lines, utf8Arguments, heir);
  console.programEnded(status == kExitEnded);
  return status;
}

// Standard streams that are not both terminals: the plain front end.
int runPlain(EventLoop& loop, Settings& settings, FileSystem& fs, Clock& clock, std::string_view name,
             const std::vector<std::string>& lines, const std::vector<std::string>& utf8Arguments,
             std::optional<ChildRequest>& heir) {
  // Once input has ended, a script that keeps reading stops as in a closed terminal.
  std::unique_ptr<StdStreams> streams = makeProcessStdStreams(loop);
  Runtime* running = nullptr;
  PlainConsole console(*streams, settings, fs, endRunAtOnce(running));
  console.setEventLoop(loop);
  Runtime rt(console, clock, fs);
  attachSoundDevices(rt, console.speech(), settings, fs);
  running = &rt;
  return runLines(rt, name, lines, utf8Arguments, heir);
}

int runWithFrontEnd(std::string_view name, const std::vector<std::string>& lines,
                    const std::vector<std::string>& utf8Arguments, std::optional<ChildRequest>& heir) {
  Settings settings(readEnvironment());
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::unique_ptr<Clock> clock = makeSystemClock();
  // Every wait of the run goes through this one loop.
  std::unique_ptr<EventLoop> loop = makeEventLoop();
  if (consoleWindowWanted()) {
    // Without a display to open it on, the plain front end serves.
    if (std::unique_ptr<WindowFrontEnd> window = makeWindowFrontEnd(*loop, readVideoSettings(settings)))
      return runOnModel(*window, *window, nullptr, *loop, settings, *fs, *clock, name, lines, utf8Arguments, heir);
  }
  if (standardStreamsAreTerminals()) {
    std::unique_ptr<Terminal> terminal = makeProcessTerminal(*loop);
    TerminalFrontEnd frontEnd(*terminal);
    // A Braille display, when BRLTTY drives one; otherwise nothing happens.
    return runOnModel(frontEnd, frontEnd, openBrailleDisplay(), *loop, settings, *fs, *clock, name, lines,
                      utf8Arguments, heir);
  }
  return runPlain(*loop, settings, *fs, *clock, name, lines, utf8Arguments, heir);
}

}  // namespace

int answerVersion(std::string_view name) {
  std::printf("%.*s %s\n", static_cast<int>(name.size()), name.data(), TAMIRAL_VERSION);
  return kExitEnded;
}

int runProgram(std::string_view name, const std::vector<std::string>& lines,
               const std::vector<std::string>& utf8Arguments) {
  // Asked by the updater, which installs a new program only when it answers.
  if (utf8Arguments.size() == 1 && utf8Arguments[0] == "--version") return answerVersion(name);
  std::optional<ChildRequest> heir;
  int status = runWithFrontEnd(name, lines, utf8Arguments, heir);
  if (!heir) return status;
  // Everything of ours is closed by now: the terminal given back, the sound
  // device, files and connections.
  std::fflush(nullptr);
  replaceProcess(*heir);
  return kExitRunError;
}

std::optional<std::vector<std::string>> scriptLinesFromFile(std::string_view bytes) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  std::string text = isValidUtf8(bytes) ? utf8ToCp1252(bytes) : std::string(bytes);
  std::vector<std::string> lines;
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (lines.size() == ProgramStore::kCapacity) return std::nullopt;
    lines.emplace_back(line);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  return lines;
}

}  // namespace tamiral
