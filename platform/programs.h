// Finding programs to start and seeing which programs run, on this machine.
// Texts are native (UTF-8).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamiral {

// The executable file a program text names: a path with a folder is taken
// as it is (relative to `folder`); a bare name is looked for in `folder`,
// then in PATH. A name ending in ".exe" that finds nothing is tried without
// it, as Windows names reach Linux. Nothing when no executable file answers.
std::optional<std::string> findProgram(std::string_view program, std::string_view folder);

// Whether a file or folder is there.
bool pathExists(std::string_view path);

// A program running on the system: its executable's full path (empty when
// it cannot be read) and the name it runs under.
struct RunningProgram {
  std::string path;
  std::string name;
};

// How programs of this system read what we hand them.
struct ProgramConventions {
  // Parameters as one command line the program splits itself (Windows),
  // rather than a list of words.
  bool commandLineText = false;
  // Text on a child's standard input: UTF-8, or else Windows-1252 (the
  // Windows code page the runtime's texts are already in); lines ended by
  // the system's line end.
  bool utf8 = true;
  std::string_view lineEnd = "\n";
};
ProgramConventions programConventions();

// Every live process of the system (ended ones waiting to be reaped left
// out); empty when the list cannot be read.
std::vector<RunningProgram> runningPrograms();

// Up to `limit` bytes waiting in a pipe, never waiting; empty when none.
std::string readWaitingBytes(int fd, size_t limit);

// Writes what a pipe takes now; the count written, 0 when it is full, -1 when
// it is closed or broken.
long writeSomeBytes(int fd, std::string_view bytes);

// The console's own window on the desktop, as the terminal emulator names it
// in WINDOWID; 0 when there is none.
uint64_t consoleWindowId();

}  // namespace tamiral
