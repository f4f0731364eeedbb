// The runtime context: one object owns every process-wide store of the
// engine and reaches the console, speech and the clock through interfaces.
// Handlers receive it; a test makes a fresh one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/accessible_events.h"
#include "automation/sensor_state.h"
#include "commands/folder_search.h"
#include "commands/handle_table.h"
#include "commands/byte_files.h"
#include "console/menus.h"
#include "console/talking_console.h"
#include "engine/lists.h"
#include "engine/program_store.h"
#include "engine/variables.h"
#include "net/network.h"
#include "platform/accessibility.h"
#include "platform/desktop.h"
#include "platform/media_control.h"
#include "platform/midi_output.h"
#include "platform/processes.h"

namespace tamiral {

class Clock;
class FileSystem;

struct RunState {
  int currentLine = 1;  // jumps store the line before the next one to run
  bool errorFlag = false;
  bool stopRequested = false;
  bool quietEnd = false;
  std::string_view commandWord;  // the command table's word for the command running
  int32_t ioStatus = 0;
  std::vector<int32_t> callStack;
  bool debugTrace = false;
  // Every line runs from its text, not its compiled form: the reference the
  // compiled lines are checked against.
  bool textOnly = false;
  int nestedSe = 0;  // one-line SE commands running inside one another
  bool midiStarted = false;
};

// Taken at reset; TEMPO counts hundredths of a second from it.
struct TimeReference {
  int weekday = 0;
  int32_t hundredths = 0;
};

struct Runtime {
  Runtime(TalkingConsole& console_, Clock& clock_, FileSystem& fs_)
      : console(console_), clock(clock_), fs(fs_), loop(console_.eventLoop()), processes(makeProcessLauncher(loop)) {}

  TalkingConsole& console;
  Clock& clock;
  FileSystem& fs;
  // The console's loop: sources that must be served while a script waits
  // register here.
  EventLoop& loop;
  // Every child the runtime starts; shared with the line editor, which opens
  // programs too.
  std::shared_ptr<ProcessLauncher> processes;
  // Our ends of the pipes of the last program started with "&&&"; the pipes
  // of the ones before stay open, unread, so those programs go on.
  ChildPipes pipedChild;
  std::vector<ChildPipes> retiredPipes;
  // A program started with one "&" waits here while only pauses follow:
  // when the run then ends, it takes this program's place.
  std::optional<ChildRequest> heldStart;
  ProgramStore program;
  RunState run;
  VariableStore vars;
  ListTable lists;
  ByteFileState byteFiles;  // not cleared by a reset
  Network net{console, fs};  // before the handles, whose connections use it
  HandleTable handles;
  FolderSearch folderSearch;
  // Media control strings and the MIDI output; a program gives the real ones.
  std::unique_ptr<MediaControl> media = std::make_unique<NoMediaControl>();
  std::unique_ptr<MidiOutput> midi = std::make_unique<NoMidiOutput>();
  // Other programs' windows, synthetic input and the system clipboard.
  std::unique_ptr<Desktop> desktop = std::make_unique<NoDesktop>();
  // Focus and foreground events and the objects behind them (MSAA).
  std::unique_ptr<Accessibility> accessibility = std::make_unique<NoAccessibility>();
  MsaaState msaa;
  SensorState sensor;
  std::optional<Menu> menu;  // made by MENU CRIA, gone after MENU TERMINA
  uint32_t randomSeed = 0;
  TimeReference timeReference;
  std::vector<std::string> params;  // command-line parameters, Windows-1252
  std::string programName;
};

}  // namespace tamiral
