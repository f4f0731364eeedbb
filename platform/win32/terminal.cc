// The terminal front end is the Linux console's; on Windows the console is
// the plain front end over standard streams until the console window is
// built, so no stream counts as a terminal. The Terminal here only passes
// bytes through standard streams, for tools that ask for one anyway.
#include "platform/terminal.h"

#include "platform/event_loop.h"
#include "platform/std_streams.h"

namespace tamiral {

namespace {

class StreamTerminal : public Terminal {
 public:
  explicit StreamTerminal(std::unique_ptr<StdStreams> streams, std::unique_ptr<EventLoop> ownLoop = nullptr)
      : ownLoop_(std::move(ownLoop)), streams_(std::move(streams)) {}

  void takeOver(std::string_view enter, std::string_view leave) override {
    leave_ = leave;
    write(enter);
  }
  void giveBack() override {
    write(leave_);
    leave_.clear();
  }
  void write(std::string_view bytes) override { streams_->write(bytes); }
  TerminalWake wait(int timeoutMs, std::string& input) override {
    TerminalWake wake;
    unsigned char byte;
    if (streams_->readByte(byte, timeoutMs)) {
      input += static_cast<char>(byte);
      while (streams_->readByte(byte, 0)) input += static_cast<char>(byte);
    } else if (streams_->inputEnded()) {
      wake.endStatus = 0;
    }
    return wake;
  }
  int64_t nowMs() override { return clock_->nowMs(); }
  TerminalSize size() override { return {}; }
  TerminalEnvironment environment() override { return {}; }

 private:
  std::unique_ptr<EventLoop> ownLoop_;
  std::unique_ptr<StdStreams> streams_;
  std::unique_ptr<EventLoop> clock_ = makeEventLoop();
  std::string leave_;
};

}  // namespace

bool standardStreamsAreTerminals() { return false; }

std::unique_ptr<Terminal> makeProcessTerminal(EventLoop& loop) {
  return std::make_unique<StreamTerminal>(makeProcessStdStreams(loop));
}

std::unique_ptr<Terminal> makeProcessTerminal() {
  std::unique_ptr<EventLoop> loop = makeEventLoop();
  std::unique_ptr<StdStreams> streams = makeProcessStdStreams(*loop);
  return std::make_unique<StreamTerminal>(std::move(streams), std::move(loop));
}

}  // namespace tamiral
