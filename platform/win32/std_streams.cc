#include <fcntl.h>
#include <io.h>

#include <algorithm>

#include "platform/event_loop.h"
#include "platform/std_streams.h"

namespace tamiral {

namespace {

// Standard input is a source of the event loop, so a wait for a byte also
// serves every other source of the runtime. Both streams carry bytes as
// they are: no CR LF translation by the C runtime.
class ProcessStdStreams : public StdStreams {
 public:
  explicit ProcessStdStreams(EventLoop& loop) : loop_(loop) { binaryStreams(); }
  explicit ProcessStdStreams(std::unique_ptr<EventLoop> ownLoop) : ownLoop_(std::move(ownLoop)), loop_(*ownLoop_) {
    binaryStreams();
  }
  ~ProcessStdStreams() override { loop_.remove(inputSource_); }

  bool readByte(unsigned char& byte, int timeoutMs) override {
    if (!ended_ && inputSource_ == 0) inputSource_ = loop_.watchReadable(0, [this] { readInput(); });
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
      int put = _write(1, bytes.data(), static_cast<unsigned>(std::min<size_t>(bytes.size(), 1u << 20)));
      if (put <= 0) return;  // output closed: nothing more can be shown
      bytes.remove_prefix(static_cast<size_t>(put));
    }
  }

 private:
  static void binaryStreams() {
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
  }

  // One byte a turn, as asked for: what the script does not read stays in
  // standard input for the programs it starts. The end of input (or a
  // failed read) stops the watch.
  void readInput() {
    char byte = 0;
    int got = _read(0, &byte, 1);
    if (got > 0) {
      pending_ += byte;
    } else {
      ended_ = true;
      loop_.remove(inputSource_);
      inputSource_ = 0;
    }
  }

  std::unique_ptr<EventLoop> ownLoop_;
  EventLoop& loop_;
  EventLoop::SourceId inputSource_ = 0;
  std::string pending_;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<StdStreams> makeProcessStdStreams(EventLoop& loop) { return std::make_unique<ProcessStdStreams>(loop); }
std::unique_ptr<StdStreams> makeProcessStdStreams() { return std::make_unique<ProcessStdStreams>(makeEventLoop()); }

}  // namespace tamiral
