#include "engine/engine.h"

#include "console/talking_console.h"
#include "engine/builtins.h"
#include "engine/compiled_line.h"
#include "runtime/command_table.h"
#include "text/cp1252.h"
#include "text/text.h"
#include "platform/clock.h"

namespace tamiral {

void resetEngine(Runtime& rt) {
  rt.run = RunState();
  rt.vars.clear();
  rt.lists.clear();
  rt.handles.closeAll();
  rt.menu.reset();
  // The time reference is taken from the clock at reset.
  rt.timeReference = timeReferenceAt(rt.clock.localNow());
}

bool startEngine(Runtime& rt, std::string_view programName) {
  rt.programName = std::string(programName);
  std::string soundFolder = rt.console.readSetting("CENARO", "DIRCENARO");
  // Cleared first, so what speech's start writes (no sound device) stays.
  rt.console.clearScreen();
  rt.console.setWindowTitle(programName);
  return rt.console.speechInit(0, soundFolder);
}

bool addScriptLine(Runtime& rt, std::string text, int n) { return rt.program.addLine(n, std::move(text)); }

namespace {

void reportError(Runtime& rt) {
  TalkingConsole& console = rt.console;
  console.restoreWindow();
  console.speak("Erro de execução na linha "_cp);
  console.writeNumberAndSpeak(rt.run.currentLine);
  console.writeLine("");
  console.runEnding();
  // A console line is read after the report, before runScript returns kFailed.
  console.readConsoleLine(128);
}

}  // namespace

bool isRefusedWhenRestricted(std::string_view word) {
  // SENAO is listed both with and without the accent.
  for (std::string_view refused : {"REPETE"_cp, "ENQUANTO"_cp, "SENAO"_cp, "SENÃO"_cp, "FIM"_cp}) {
    if (equalsKeyword(word, refused)) return true;
  }
  return false;
}

RunOutcome runScript(Runtime& rt) {
  RunState& run = rt.run;
  // Variables and lists are kept; only the run position, flags, call stack and I/O status start
  // over.
  run.currentLine = 1;
  run.errorFlag = false;
  run.stopRequested = false;
  run.commandWord = {};
  run.callStack.clear();
  run.ioStatus = 0;
  runStoredLines(rt);
  rt.program.spend();
  rt.handles.flushAll();  // nothing written is lost when the program ends next
  if (run.errorFlag) {
    reportError(rt);
    return RunOutcome::kFailed;
  }
  // quietEnd leaves out the spoken end message.
  if (!run.quietEnd) rt.console.speak("Fim do script");
  return RunOutcome::kEnded;
}

bool executeLine(Runtime& rt, std::string_view text, bool restricted) {
  LineParts parts = splitLine(text);
  // A line that does nothing leaves errorFlag untouched.
  if (parts.doesNothing) return true;
  bool ok = !(restricted && isRefusedWhenRestricted(parts.word)) && dispatchCommand(rt, parts.word, parts.args);
  // Set on every dispatched line, so a success clears an earlier flag.
  rt.run.errorFlag = !ok;
  return ok;
}

}  // namespace tamiral
