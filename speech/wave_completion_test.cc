#include <gtest/gtest.h>

#include <deque>

#include "speech/wave_playback.h"
#include "tests/support/fake_console.h"
#include "tests/support/fake_event_loop.h"

namespace tamiral {
namespace {

// A real-time output whose blocks end on the fake loop's clock and that
// tells how long its oldest block still plays, as a sound device does.
class ProgressSink : public WaveSink {
 public:
  explicit ProgressSink(FakeEventLoop& loop) : loop_(loop) {}
  int open(const WaveFormat& format) override {
    format_ = format;
    return 0;
  }
  void close() override {}
  bool write(const uint8_t*, size_t length) override {
    int64_t start = ends_.empty() ? loop_.now : std::max(loop_.now, ends_.back());
    ends_.push_back(start + static_cast<int64_t>(1000 * length / format_.bytesPerSecond()));
    return true;
  }
  int takeFinishedBlocks() override {
    int finished = 0;
    for (; !ends_.empty() && ends_.front() <= loop_.now; ++finished) ends_.pop_front();
    return finished;
  }
  void reset() override { ends_.clear(); }
  bool realTime() const override { return true; }
  void advance(int) override {}
  int millisecondsToNextBlockEnd() override {
    return ends_.empty() ? -1 : static_cast<int>(std::max<int64_t>(ends_.front() - loop_.now, 0));
  }

 private:
  FakeEventLoop& loop_;
  WaveFormat format_;
  std::deque<int64_t> ends_;
};

// Each queued block is collected by a timer at its end: one turn of the
// loop per block, none spent looking early, and no timer left afterwards.
TEST(WaveCompletion, BlocksAreCollectedByTimersAtTheirEnds) {
  FakeConsole console;
  FakeEventLoop loop;
  console.setEventLoop(loop);
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  WavePlayback playback(console, *fs, std::make_unique<ProgressSink>(loop));
  ASSERT_EQ(playback.configure({8000, 8, 1}), 0);
  std::string second(8000, 'a');  // one second each
  for (int block = 0; block < 2; ++block)
    ASSERT_TRUE(playback.writeBlock(reinterpret_cast<const uint8_t*>(second.data()), 8000));
  EXPECT_TRUE(playback.completionTimed());

  EXPECT_EQ(loop.runOnce(-1), 1);
  EXPECT_EQ(loop.now, 1000);
  EXPECT_EQ(playback.queuedBlocks(), 1);
  EXPECT_EQ(loop.runOnce(-1), 1);
  EXPECT_EQ(loop.now, 2000);
  EXPECT_EQ(playback.queuedBlocks(), 0);
  EXPECT_FALSE(playback.completionTimed());
  EXPECT_EQ(loop.timerCount(), 0u);
}

}  // namespace
}  // namespace tamiral
