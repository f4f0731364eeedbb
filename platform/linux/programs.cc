/*
 * Linux side of program lookup and the process table. findProgram resolves a name through
 * findExecutable, trying the working folder first for bare names and retrying once without a
 * trailing .exe in any letter case. runningPrograms walks the numeric entries of /proc, skips
 * ended processes, and reports each remaining one by its executable link and the first word of its
 * command line. Small helpers read or write a descriptor once, without looping, and report lack of
 * progress as an empty string or zero.
 */
#include "platform/programs.h"

#include "platform/processes.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace tamiral {

namespace {

// A bare name is looked for in the working folder before PATH.
std::optional<std::string> findOneName(std::string_view program, std::string_view folder) {
  std::string name(program);
  if (name.find('/') == std::string::npos) {
    // Prefixing ./ makes a bare name relative, so only folder is searched: "tool" with folder /w
    // tries /w/tool before PATH.
    std::string here = findExecutable("./" + name, std::string(folder));
    if (!here.empty()) return here;
  }
  std::string found = findExecutable(name, std::string(folder));
  if (found.empty()) return std::nullopt;
  return found;
}

bool endsWithExe(std::string_view name) {
  if (name.size() < 4) return false;
  std::string_view tail = name.substr(name.size() - 4);
  // OR with 0x20 folds ASCII upper case to lower, so .EXE and .Exe match; the dot itself is
  // compared as is.
  return tail[0] == '.' && (tail[1] | 0x20) == 'e' && (tail[2] | 0x20) == 'x' && (tail[3] | 0x20) == 'e';
}

std::string firstLineOf(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

// State letter of /proc/PID/stat: the field after the name in parentheses.
bool hasEnded(const std::string& procFolder) {
  std::string stat = firstLineOf(procFolder + "/stat");
  size_t close = stat.rfind(')');
  // A process name may contain ')' and spaces, so the last ')' is taken. An unreadable or
  // truncated stat file yields this case and counts as ended.
  if (close == std::string::npos || close + 2 >= stat.size()) return true;
  // The state letter is two characters past ')', after one space; Z is a zombie and X a dead
  // process.
  char state = stat[close + 2];
  return state == 'Z' || state == 'X';
}

}  // namespace

std::optional<std::string> findProgram(std::string_view program, std::string_view folder) {
  if (program.empty()) return std::nullopt;
  if (auto found = findOneName(program, folder)) return found;
  // Reached only when the full name failed: "tool.EXE" is retried as "tool".
  if (endsWithExe(program)) return findOneName(program.substr(0, program.size() - 4), folder);
  return std::nullopt;
}

bool pathExists(std::string_view path) {
  struct stat info {};
  return ::stat(std::string(path).c_str(), &info) == 0;
}

std::string readWaitingBytes(int fd, size_t limit) {
  if (fd < 0) return {};
  // There is a single read of at most limit bytes. A zero limit, end of stream and any error,
  // EAGAIN included, all yield an empty string.
  std::string bytes(limit, '\0');
  ssize_t got = ::read(fd, bytes.data(), bytes.size());
  if (got <= 0) return {};
  bytes.resize(static_cast<size_t>(got));
  return bytes;
}

long writeSomeBytes(int fd, std::string_view bytes) {
  ssize_t put = ::write(fd, bytes.data(), bytes.size());
  if (put >= 0) return put;
  // EAGAIN and EINTR map to 0 so callers can retry later, other failures to -1; a partial write
  // returns the count written.
  return errno == EAGAIN || errno == EINTR ? 0 : -1;
}

ProgramConventions programConventions() { return {}; }

uint64_t consoleWindowId() {
  const char* window = std::getenv("WINDOWID");
  // A missing WINDOWID gives 0, and strtoull also gives 0 for text that is not a number.
  return window ? std::strtoull(window, nullptr, 10) : 0;
}

std::vector<RunningProgram> runningPrograms() {
  std::vector<RunningProgram> programs;
  DIR* proc = ::opendir("/proc");
  if (!proc) return programs;
  while (dirent* entry = ::readdir(proc)) {
    std::string_view pid = entry->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string_view::npos) continue;
    std::string folder = "/proc/" + std::string(pid);
    if (hasEnded(folder)) continue;
    RunningProgram running;
    char target[4096];
    // One byte is kept spare; readlink adds no terminator, so the returned length is used. A
    // failed read of the link leaves path empty.
    ssize_t length = ::readlink((folder + "/exe").c_str(), target, sizeof target - 1);
    if (length > 0) running.path.assign(target, static_cast<size_t>(length));
    // A program started through a script interpreter runs as the interpreter;
    // the name it was started under is the first word of its command line.
    std::ifstream commandLine(folder + "/cmdline", std::ios::binary);
    // Reading up to the first NUL takes argv[0] from the NUL-separated command line.
    std::getline(commandLine, running.name, '\0');
    if (running.name.empty()) running.name = firstLineOf(folder + "/comm");
    // Entries with neither a path nor a name are dropped.
    if (running.path.empty() && running.name.empty()) continue;
    programs.push_back(std::move(running));
  }
  ::closedir(proc);
  return programs;
}

}  // namespace tamiral
