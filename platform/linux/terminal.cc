#include "platform/terminal.h"

#include "platform/event_loop.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace tamiral {

namespace {

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
// A process asked to end that does not reach its event loop in this time
// (a script busy in a long computation) is ended by the signal side alone.
constexpr unsigned kEndGraceSeconds = 3;

// What the signal handlers need. A handler can run at any moment and reach
// nothing but process-wide state, so this is the one place the terminal's
// state lives outside an object; it is filled in before any handler is
// installed and only flags change afterwards.
struct HandlerState {
  volatile sig_atomic_t active = 0;  // the terminal is taken over
  volatile sig_atomic_t endSignal = 0;
  volatile sig_atomic_t resized = 0;
  bool installed = false;  // handlers are installed once per process
  termios saved{};
  char leave[512] = {};
  size_t leaveLength = 0;
  int wake[2] = {-1, -1};  // self-pipe: a signal wakes the poll
  alignas(16) char alternateStack[64 * 1024] = {};
};

HandlerState handlerState;

void writeAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t put = ::write(fd, bytes, length);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // the terminal is gone: nothing more to do
    bytes += put;
    length -= static_cast<size_t>(put);
  }
}

// Async-signal-safe: only write, tcsetattr and flags.
void restoreTerminal() {
  if (!handlerState.active) return;
  handlerState.active = 0;
  int savedErrno = errno;
  writeAll(kOutput, handlerState.leave, handlerState.leaveLength);
  ::tcsetattr(kInput, TCSADRAIN, &handlerState.saved);
  errno = savedErrno;
}

void wakeTheLoop() {
  int savedErrno = errno;
  char byte = 1;
  [[maybe_unused]] ssize_t ignored = ::write(handlerState.wake[1], &byte, 1);
  errno = savedErrno;
}

void onEndSignal(int signal) {
  if (handlerState.endSignal != 0) {  // asked twice: no more waiting
    restoreTerminal();
    ::_exit(128 + signal);
  }
  handlerState.endSignal = signal;
  wakeTheLoop();
  ::alarm(kEndGraceSeconds);
}

void onEndGraceOver(int) {
  restoreTerminal();
  ::_exit(128 + handlerState.endSignal);
}

void onResize(int) {
  handlerState.resized = 1;
  wakeTheLoop();
}

// The terminal first, then the crash goes on as it would have: the default
// action (a core dump, the shell's message) with the same signal.
void onCrash(int signal) {
  restoreTerminal();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

// A stack overflow must still reach the crash handler.
void installAlternateStack() {
  stack_t stack{};
  stack.ss_sp = handlerState.alternateStack;
  stack.ss_size = sizeof handlerState.alternateStack;
  ::sigaltstack(&stack, nullptr);
}

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Input and the signals' wake pipe are sources of the event loop, so a
// wait for keys also serves every other source of the runtime.
class ProcessTerminal : public Terminal {
 public:
  explicit ProcessTerminal(EventLoop& loop) : loop_(loop) {}
  explicit ProcessTerminal(std::unique_ptr<EventLoop> ownLoop) : ownLoop_(std::move(ownLoop)), loop_(*ownLoop_) {}
  ~ProcessTerminal() override { stopWatching(); }

  void takeOver(std::string_view enter, std::string_view leave) override {
    if (handlerState.active) return;
    if (::tcgetattr(kInput, &handlerState.saved) != 0) return;
    size_t length = std::min(leave.size(), sizeof handlerState.leave);
    std::memcpy(handlerState.leave, leave.data(), length);
    handlerState.leaveLength = length;
    if (handlerState.wake[0] < 0 && ::pipe2(handlerState.wake, O_CLOEXEC | O_NONBLOCK) != 0) return;
    installHandlers();
    handlerState.active = 1;
    termios raw = handlerState.saved;
    // Ctrl+C, Ctrl+Z, Ctrl+\, Ctrl+S and Ctrl+Q are keys; Enter stays CR so
    // Ctrl+J can be Ctrl+Enter; output goes out as sent.
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(kInput, TCSADRAIN, &raw);
    write(enter);
    startWatching();
  }

  void giveBack() override {
    restoreTerminal();
    ::alarm(0);
    stopWatching();
  }

  void write(std::string_view bytes) override { writeAll(kOutput, bytes.data(), bytes.size()); }

  TerminalWake wait(int timeoutMs, std::string& input) override {
    startWatching();
    int64_t deadline = loop_.nowMs() + std::max(timeoutMs, 0);
    for (;;) {
      int left = timeoutMs < 0 ? -1 : static_cast<int>(std::max<int64_t>(deadline - loop_.nowMs(), 0));
      int served = loop_.runOnce(left);
      if (!pending_.empty() || hungUp_ || handlerState.resized || handlerState.endSignal != 0) break;
      // Another source (a Braille display's keys) may have given the
      // console what its reader waits for: the caller looks.
      if (served > 0) break;
      if (timeoutMs >= 0 && loop_.nowMs() >= deadline) break;
    }
    TerminalWake wake;
    input += pending_;
    pending_.clear();
    if (hungUp_) wake.endStatus = 128 + SIGHUP;
    if (handlerState.resized) {
      handlerState.resized = 0;
      wake.resized = true;
    }
    if (handlerState.endSignal != 0) wake.endStatus = 128 + handlerState.endSignal;
    return wake;
  }

  int64_t nowMs() override { return loop_.nowMs(); }

  TerminalSize size() override {
    winsize window{};
    if (::ioctl(kOutput, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 || window.ws_row == 0) return {};
    return {window.ws_col, window.ws_row};
  }

  TerminalEnvironment environment() override {
    return {environmentValue("TERM"), environmentValue("COLORTERM"), std::getenv("TMUX") != nullptr,
            std::getenv("STY") != nullptr};
  }

 private:
  static void installHandlers() {
    if (handlerState.installed) return;
    handlerState.installed = true;
    installAlternateStack();
    for (int signal : kEndSignals) install(signal, onEndSignal, SA_RESTART);
    install(SIGALRM, onEndGraceOver, SA_RESTART);
    install(SIGWINCH, onResize, SA_RESTART);
    for (int signal : kCrashSignals) install(signal, onCrash, SA_ONSTACK | SA_RESETHAND | SA_NODEFER);
    std::atexit(restoreTerminal);
  }

  void startWatching() {
    if (inputSource_ == 0 && !hungUp_) inputSource_ = loop_.watchReadable(kInput, [this] { readInput(); });
    if (wakeSource_ == 0 && handlerState.wake[0] >= 0)
      wakeSource_ = loop_.watchReadable(handlerState.wake[0], [] { drainWakePipe(); });
  }

  void stopWatching() {
    loop_.remove(inputSource_);
    loop_.remove(wakeSource_);
    inputSource_ = wakeSource_ = 0;
  }

  static void drainWakePipe() {
    char bytes[64];
    while (::read(handlerState.wake[0], bytes, sizeof bytes) > 0) {
    }
  }

  // A hang-up (the terminal window closed) ends the program like SIGHUP;
  // input is watched no more, so the loop does not spin on it.
  void readInput() {
    char bytes[4096];
    ssize_t got = ::read(kInput, bytes, sizeof bytes);
    if (got > 0) {
      pending_.append(bytes, static_cast<size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      hungUp_ = true;
      loop_.remove(inputSource_);
      inputSource_ = 0;
    }
  }

  std::unique_ptr<EventLoop> ownLoop_;
  EventLoop& loop_;
  EventLoop::SourceId inputSource_ = 0;
  EventLoop::SourceId wakeSource_ = 0;
  std::string pending_;  // read by the loop, not yet handed to a wait
  bool hungUp_ = false;
};

}  // namespace

bool standardStreamsAreTerminals() { return ::isatty(kInput) == 1 && ::isatty(kOutput) == 1; }

std::unique_ptr<Terminal> makeProcessTerminal(EventLoop& loop) { return std::make_unique<ProcessTerminal>(loop); }

std::unique_ptr<Terminal> makeProcessTerminal() { return std::make_unique<ProcessTerminal>(makeEventLoop()); }

}  // namespace tamiral
