#include "platform/processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <map>

#include "platform/event_loop.h"

extern char** environ;

namespace tamiral {

namespace {

// Where the system has no pidfds, ended children are looked for this often.
constexpr int kReapIntervalMs = 100;

bool isExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool isFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void closeAll(std::initializer_list<int*> fds) {
  for (int* fd : fds) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

// The child changes folder before exec, so the file it runs must not
// depend on ours.
std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char* here = ::getcwd(nullptr, 0);
  if (!here) return {};
  std::string whole = std::string(here) + "/" + path;
  std::free(here);
  return whole;
}

// A document is opened by the desktop's opener.
std::vector<std::string> argumentsOf(const ChildRequest& request) {
  if (request.document) return {"xdg-open", request.arguments[0]};
  return request.arguments;
}

void setNonBlocking(int fd) {
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

int openPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// Everything above the standard streams becomes close-on-exec, whoever
// opened it (a library that forgot the flag included).
void markDescriptorsCloseOnExec() {
#if defined(SYS_close_range) && defined(CLOSE_RANGE_CLOEXEC)
  if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
  for (int fd = 3; fd < 4096; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// A foreground child gets the terminal only when we hold it: our standard
// input is a terminal whose foreground process group is ours.
bool ownTerminalForeground() { return ::isatty(STDIN_FILENO) == 1 && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp(); }

// Makes `group` the terminal's foreground process group. SIGTTOU is blocked
// meanwhile: asked from a background group, the request would stop us.
void giveTerminalTo(pid_t group) {
  sigset_t ttou, before;
  ::sigemptyset(&ttou);
  ::sigaddset(&ttou, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &ttou, &before);
  ::tcsetpgrp(STDIN_FILENO, group);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

// The child's side, between fork and exec: only async-signal-safe calls.
// A failure is reported through `report` as the errno value.
[[noreturn]] void becomeChild(const ChildRequest& request, const std::string& executable, char* const* argv,
                              pid_t parent, bool takesTerminal, int stdinFd, int stdoutFd, int stderrFd,
                              int report) {
  auto fail = [report] {
    int error = errno;
    [[maybe_unused]] ssize_t ignored = ::write(report, &error, sizeof error);
    ::_exit(127);
  };
  if (request.endsWithUs) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
  }
  if (request.mode != ChildMode::kForeground) ::setsid();
  // In a process group of its own that owns the terminal, the keys that
  // send signals (Ctrl+C) reach the program the user works in, not us.
  if (takesTerminal) {
    ::setpgid(0, 0);
    giveTerminalTo(::getpid());
  }
  // Signals we ignore (a closed pipe) or block would stay so across exec.
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &defaults, nullptr);
  // Nobody would resume a stopped program: we wait for it without job
  // control, so Ctrl+Z would leave the terminal frozen.
  if (takesTerminal) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGTSTP, &ignore, nullptr);
  }
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (request.mode == ChildMode::kDetached || request.mode == ChildMode::kHidden) {
    int null = ::open("/dev/null", O_RDWR);
    if (null < 0) fail();
    stdinFd = stdoutFd = stderrFd = null;
  }
  if (request.mode != ChildMode::kForeground) {
    if (::dup2(stdinFd, 0) < 0 || ::dup2(stdoutFd, 1) < 0 || ::dup2(stderrFd, 2) < 0) fail();
  }
  if (!request.folder.empty() && ::chdir(request.folder.c_str()) != 0) fail();
  markDescriptorsCloseOnExec();
  ::execve(executable.c_str(), argv, environ);
  fail();
  ::_exit(127);  // fail() never returns
}

class PosixProcessLauncher : public ProcessLauncher {
 public:
  explicit PosixProcessLauncher(EventLoop& loop) : loop_(loop) {}
  ~PosixProcessLauncher() override {
    for (auto& [pid, child] : children_) forgetWatch(child);
    loop_.remove(reapTimer_);
  }

  std::optional<StartedChild> start(const ChildRequest& request) override {
    reapAll();  // also where no loop runs
    if (request.arguments.empty()) return std::nullopt;
    std::vector<std::string> words = argumentsOf(request);
    std::string executable = absolute(findExecutable(words[0], request.folder));
    if (executable.empty() || (!request.folder.empty() && !isFolder(request.folder))) return std::nullopt;
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1}, report[2] = {-1, -1};
    bool piped = request.mode == ChildMode::kPiped;
    if ((piped && (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)) ||
        ::pipe2(report, O_CLOEXEC) != 0) {
      closeAll({&in[0], &in[1], &out[0], &out[1], &err[0], &err[1], &report[0], &report[1]});
      return std::nullopt;
    }
    pid_t parent = ::getpid();
    bool takesTerminal = request.mode == ChildMode::kForeground && ownTerminalForeground();
    pid_t pid = ::fork();
    if (pid == 0) becomeChild(request, executable, argv.data(), parent, takesTerminal, in[0], out[1], err[1], report[1]);
    // Done on both sides, so neither depends on which runs first.
    if (pid > 0 && takesTerminal) {
      ::setpgid(pid, pid);
      giveTerminalTo(pid);
    }
    closeAll({&in[0], &out[1], &err[1], &report[1]});
    if (pid < 0 || startFailed(report[0])) {
      if (pid > 0) waitFor(pid);
      if (pid > 0 && takesTerminal) giveTerminalTo(::getpgrp());
      closeAll({&in[1], &out[0], &err[0], &report[0]});
      return std::nullopt;
    }
    if (takesTerminal) terminalHolder_ = pid;
    closeAll({&report[0]});
    StartedChild started{pid, {in[1], out[0], err[0]}};
    for (int fd : {in[1], out[0], err[0]}) setNonBlocking(fd);
    track(pid, {pid, request.name, executable, request.mode});
    return started;
  }

  bool running(int pid) override {
    reap(pid);
    return children_.count(pid) > 0;
  }

  bool waitForExit(int pid, int timeoutMs) override {
    int64_t deadline = loop_.nowMs() + std::max(timeoutMs, 0);
    while (running(pid)) {
      int left = timeoutMs < 0 ? -1 : static_cast<int>(std::max<int64_t>(deadline - loop_.nowMs(), 0));
      if (timeoutMs >= 0 && left == 0) return false;
      loop_.runOnce(left);
    }
    return true;
  }

  void stop(int pid, bool force) override {
    if (children_.count(pid)) ::kill(pid, force ? SIGKILL : SIGTERM);
  }

  std::vector<ChildInfo> children() override {
    reapAll();
    std::vector<ChildInfo> list;
    for (const auto& [pid, child] : children_) list.push_back(child.info);
    return list;
  }

 private:
  struct Child {
    ChildInfo info;
    int pidfd = -1;
    EventLoop::SourceId source = 0;
  };

  // The report pipe closes unread when exec succeeds; an errno comes
  // through it when the child could not become the program.
  static bool startFailed(int report) {
    int error = 0;
    ssize_t got;
    do {
      got = ::read(report, &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    return got > 0;
  }

  static void waitFor(pid_t pid) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }

  void track(pid_t pid, ChildInfo info) {
    Child child{std::move(info)};
    child.pidfd = openPidfd(pid);
    if (child.pidfd >= 0) {
      child.source = loop_.watchReadable(child.pidfd, [this, pid] { reap(pid); });
    } else if (reapTimer_ == 0) {
      armReapTimer();
    }
    children_[pid] = std::move(child);
  }

  void armReapTimer() {
    reapTimer_ = loop_.addTimer(kReapIntervalMs, [this] {
      reapTimer_ = 0;
      reapAll();
      bool watchedByTimer = std::any_of(children_.begin(), children_.end(), [](const auto& c) { return c.second.pidfd < 0; });
      if (watchedByTimer) armReapTimer();
    });
  }

  void reap(int pid) {
    auto found = children_.find(pid);
    if (found == children_.end()) return;
    pid_t ended;
    do {
      ended = ::waitpid(pid, nullptr, WNOHANG);
    } while (ended < 0 && errno == EINTR);
    if (ended == 0) return;  // still running
    if (pid == terminalHolder_) {
      giveTerminalTo(::getpgrp());
      terminalHolder_ = 0;
    }
    forgetWatch(found->second);
    children_.erase(found);
  }

  void reapAll() {
    std::vector<int> pids;
    for (const auto& [pid, child] : children_) pids.push_back(pid);
    for (int pid : pids) reap(pid);
  }

  void forgetWatch(Child& child) {
    loop_.remove(child.source);
    if (child.pidfd >= 0) ::close(child.pidfd);
    child.pidfd = -1;
    child.source = 0;
  }

  EventLoop& loop_;
  std::map<int, Child> children_;
  EventLoop::SourceId reapTimer_ = 0;
  // The foreground child that holds our terminal until it ends.
  pid_t terminalHolder_ = 0;
};

}  // namespace

std::string findExecutable(const std::string& program, const std::string& folder) {
  if (program.empty()) return {};
  if (program.find('/') != std::string::npos) {
    std::string path = program[0] == '/' || folder.empty() ? program : folder + "/" + program;
    return isExecutableFile(path) ? path : std::string();
  }
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/usr/bin:/bin";
  while (!folders.empty()) {
    size_t colon = folders.find(':');
    std::string_view entry = folders.substr(0, colon);
    std::string candidate = std::string(entry.empty() ? "." : entry) + "/" + program;
    if (isExecutableFile(candidate)) return candidate;
    folders.remove_prefix(colon == std::string_view::npos ? folders.size() : colon + 1);
  }
  return {};
}

void replaceProcess(const ChildRequest& request) {
  if (request.arguments.empty()) return;
  std::vector<std::string> words = argumentsOf(request);
  std::string executable = absolute(findExecutable(words[0], request.folder));
  if (executable.empty()) return;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  if (!request.folder.empty() && ::chdir(request.folder.c_str()) != 0) return;
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &defaults, nullptr);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  markDescriptorsCloseOnExec();
  ::execve(executable.c_str(), argv.data(), environ);
}

std::unique_ptr<ProcessLauncher> makeProcessLauncher(EventLoop& loop) {
  return std::make_unique<PosixProcessLauncher>(loop);
}

}  // namespace tamiral
