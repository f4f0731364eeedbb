// Starting a program or opening a document or address the way the desktop
// does, without waiting for it. Paths and arguments are native (UTF-8).
#pragma once

#include <memory>
#include <string_view>

namespace tamiral {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // An executable file (a path, or a name found on PATH) is started with the
  // parameter (none when empty) in the given folder; anything else is handed
  // to the desktop's opener (xdg-open; the shell's "open" on Windows),
  // without the parameter. The program runs detached from the console, in
  // its own session with no terminal. Failures are not reported.
  virtual void open(std::string_view program, std::string_view parameter, std::string_view folder) = 0;
  // A document or address handed to the desktop's opener, never started as
  // a program even when it is an executable file.
  virtual void openWithDesktop(std::string_view target, std::string_view folder) = 0;
};

class ProcessLauncher;

// Programs are started as detached children of the runtime's launcher.
std::unique_ptr<Launcher> makeSystemLauncher(std::shared_ptr<ProcessLauncher> processes);
// The same for tools and tests without a runtime: with no loop of the
// runtime to reap them, programs are left to init.
std::unique_ptr<Launcher> makeSystemLauncher();

}  // namespace tamiral
