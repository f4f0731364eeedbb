#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "platform/event_loop.h"
#include "platform/std_streams.h"

namespace tamiral {

namespace {

// Standard input is a source of the event loop, so a wait for a byte also
// serves every other source of the runtime.
class ProcessStdStreams : public StdStreams {
 public:
  explicit ProcessStdStreams(EventLoop& loop) : loop_(loop) {}
  explicit ProcessStdStreams(std::unique_ptr<EventLoop> ownLoop) : ownLoop_(std::move(ownLoop)), loop_(*ownLoop_) {}
  ~ProcessStdStreams() override { loop_.remove(inputSource_); }

  bool readByte(unsigned char& byte, int timeoutMs) override {
    if (!ended_ && inputSource_ == 0) inputSource_ = loop_.watchReadable(STDIN_FILENO, [this] { readInput(); });
    int64_t deadline = loop_.nowMs() + std::max(timeoutMs, 0);
    // Once input has ended a timed wait still waits, so callers polling for
    // a key in a delay loop do not spin; an endless wait returns at once.
    while (pending_.empty() && !(ended_ && timeoutMs < 0)) {
      int left = timeoutMs < 0 ? -1 : static_cast<int>(std::max<int64_t>(deadline - loop_.nowMs(), 0));
      loop_.runOnce(left);
      if (timeoutMs >= 0 && loop_.nowMs() >= deadline) break;
    }
    if (pending_.empty()) return false;
    byte = static_cast<unsigned char>(pending_[0]);
    pending_.erase(0, 1);
    return true;
  }

  bool inputEnded() const override { return ended_ && pending_.empty(); }

  void write(std::string_view bytes) override {
    while (!bytes.empty()) {
      ssize_t put = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return;  // output closed: nothing more can be shown
      bytes.remove_prefix(static_cast<size_t>(put));
    }
  }

 private:
  // The end of input (or a failed read) stops the watch, so the loop does
  // not spin on it.
  void readInput() {
    // One byte a turn, as asked for: what the script does not read stays in
    // standard input for the programs it starts.
    char byte = 0;
    ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got > 0) {
      pending_ += byte;
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      ended_ = true;
      loop_.remove(inputSource_);
      inputSource_ = 0;
    }
  }

  std::unique_ptr<EventLoop> ownLoop_;
  EventLoop& loop_;
  EventLoop::SourceId inputSource_ = 0;
  std::string pending_;  // read by the loop, not yet taken
  bool ended_ = false;
};

// A reader that went away must not kill the run: writes just fail.
void ignoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace

std::unique_ptr<StdStreams> makeProcessStdStreams(EventLoop& loop) {
  ignoreBrokenPipes();
  return std::make_unique<ProcessStdStreams>(loop);
}

std::unique_ptr<StdStreams> makeProcessStdStreams() {
  ignoreBrokenPipes();
  return std::make_unique<ProcessStdStreams>(makeEventLoop());
}

}  // namespace tamiral
