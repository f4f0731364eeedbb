// Starting other programs, and knowing which of ours still run. Every child
// the runtime starts goes through one ProcessLauncher, which reaps each one
// as soon as it ends (the event loop serves it), so a child that has ended
// never counts as running and none is left a zombie. Descriptors of ours
// never reach a child. Texts are native (UTF-8).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tamiral {

class EventLoop;

enum class ChildMode {
  // Shares our terminal and standard streams: for a program the user works
  // in while we wait. When the terminal is ours, the child runs in a process
  // group of its own that the terminal sends its signal keys to (Ctrl+C ends
  // the program, not us; Ctrl+Z is ignored) until it ends. The caller gives
  // the terminal back before starting it and takes it again once it ended.
  kForeground,
  // Its own session, standard streams on /dev/null, so it never fights our
  // terminal; goes on after we end.
  kDetached,
  // As detached: Linux has no window to hide (a desktop build shows none).
  kHidden,
  // Its own session; standard input, output and error are pipes whose other
  // ends we keep (StartedChild::pipes).
  kPiped,
};

struct ChildRequest {
  // arguments[0] is the program: a path (relative to folder), or a bare name
  // looked up in PATH.
  std::vector<std::string> arguments;
  // arguments[0] is instead a document, folder or address, opened with the
  // program the desktop chooses for it (Linux: xdg-open; Windows: the
  // shell's "open"); no other arguments. On Windows a piped one gets no pipes,
  // and there may be no child to follow (a program already running took it).
  bool document = false;
  // Windows: arguments[1..] are already command-line text, put after the
  // program as they are instead of quoted one by one.
  bool verbatim = false;
  std::string folder;  // working folder; empty: ours
  ChildMode mode = ChildMode::kDetached;
  // The name the script gave it, which it also answers to among our children.
  std::string name;
  // Killed when this process ends, however it ends (a helper such as a
  // media player that must not outlive us).
  bool endsWithUs = false;
};

// Our ends of a piped child's streams: close-on-exec and non-blocking, owned
// by the caller, which closes them; -1 for the other modes.
struct ChildPipes {
  int input = -1;   // we write, the child reads
  int output = -1;  // the child's standard output
  int error = -1;   // the child's standard error
};

struct StartedChild {
  int pid = 0;
  ChildPipes pipes;
};

struct ChildInfo {
  int pid = 0;
  std::string name;     // as the script gave it
  std::string program;  // the file that runs
  ChildMode mode = ChildMode::kDetached;
};

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // Nothing when it could not start: no such program, not executable, no
  // such folder, or the system refused.
  virtual std::optional<StartedChild> start(const ChildRequest& request) = 0;
  // False once it has ended (or was never ours).
  virtual bool running(int pid) = 0;
  // Runs the event loop until the child has ended or timeoutMs has passed
  // (-1: no limit); true once it has ended.
  virtual bool waitForExit(int pid, int timeoutMs) = 0;
  // Asks a child of ours to end (SIGTERM), or ends it at once (SIGKILL).
  virtual void stop(int pid, bool force) = 0;
  // Our children that still run.
  virtual std::vector<ChildInfo> children() = 0;
};

// Children reaped from the loop as they end (pidfds watched on it; a short
// timer where the system has no pidfds).
std::unique_ptr<ProcessLauncher> makeProcessLauncher(EventLoop& loop);

// This process becomes the program (exec): same process, terminal and
// standard streams; signals back to their defaults, none of our other
// descriptors kept. Returns only when that fails.
void replaceProcess(const ChildRequest& request);

// The file a program name runs: a path as given (against folder when
// relative), a bare name from PATH; empty when it is not an executable file.
std::string findExecutable(const std::string& program, const std::string& folder = {});

}  // namespace tamiral
