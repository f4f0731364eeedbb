/*
 * Tests the loop from makeEventLoop with real nonblocking pipes as sources. It covers read and
 * write readiness, timers, turn timeouts, a wake by a post from another thread, and callbacks that
 * remove sources mid-turn. Each runOnce result is the number of callbacks that turn ran.
 */
#include "platform/event_loop.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tamiral {
namespace {

struct Pipe {
  int fds[2] = {-1, -1};
  // The pipe is nonblocking, so take on an empty pipe returns "" instead of hanging.
  Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0); }
  ~Pipe() {
    for (int fd : fds) ::close(fd);
  }
  int readEnd() const { return fds[0]; }
  int writeEnd() const { return fds[1]; }
  void put(const char* text) { ASSERT_GT(::write(fds[1], text, strlen(text)), 0); }
  std::string take() {
    char bytes[64];
    ssize_t got = ::read(fds[0], bytes, sizeof bytes);
    return got > 0 ? std::string(bytes, static_cast<size_t>(got)) : std::string();
  }
};

TEST(EventLoop, ReadableSourceRunsOnlyWhenDataArrives) {
  auto loop = makeEventLoop();
  Pipe pipe;
  std::string got;
  loop->watchReadable(pipe.readEnd(), [&] { got += pipe.take(); });
  // With nothing written, a zero-timeout turn runs nothing.
  EXPECT_EQ(loop->runOnce(0), 0);
  pipe.put("abc");
  EXPECT_EQ(loop->runOnce(1000), 1);
  EXPECT_EQ(got, "abc");
}

TEST(EventLoop, TimerRunsOnceAtItsTimeAndAnEndlessTurnWaitsForIt) {
  auto loop = makeEventLoop();
  int fired = 0;
  int64_t start = loop->nowMs();
  loop->addTimer(30, [&] { ++fired; });
  EXPECT_EQ(loop->runOnce(0), 0);
  // -1 sets no limit of its own, so the turn lasts until the 30 ms timer is due.
  EXPECT_EQ(loop->runOnce(-1), 1);
  EXPECT_GE(loop->nowMs() - start, 30);
  EXPECT_EQ(loop->runOnce(0), 0);
  EXPECT_EQ(fired, 1);
}

TEST(EventLoop, TurnWithNothingReadyWaitsItsTime) {
  auto loop = makeEventLoop();
  int64_t start = loop->nowMs();
  EXPECT_EQ(loop->runOnce(20), 0);
  EXPECT_GE(loop->nowMs() - start, 20);
}

TEST(EventLoop, PostFromAnotherThreadWakesAnEndlessTurn) {
  auto loop = makeEventLoop();
  bool ran = false;
  std::thread poster([&] { loop->post([&] { ran = true; }); });
  while (!ran) loop->runOnce(-1);
  poster.join();
  EXPECT_TRUE(ran);
}

// Callbacks may remove sources: one removed earlier in the same turn does not
// run; a removed timer never runs; a callback removing itself runs once.
TEST(EventLoop, RemovedSourcesDoNotRun) {
  auto loop = makeEventLoop();
  Pipe first, second;
  std::vector<std::string> ran;
  EventLoop::SourceId secondSource = 0, firstSource = 0;
  firstSource = loop->watchReadable(first.readEnd(), [&] {
    ran.push_back("first");
    loop->remove(secondSource);
    loop->remove(firstSource);
  });
  secondSource = loop->watchReadable(second.readEnd(), [&] { ran.push_back("second"); });
  EventLoop::SourceId timer = loop->addTimer(0, [&] { ran.push_back("timer"); });
  loop->remove(timer);
  loop->remove(timer);  // harmless twice
  first.put("x");
  second.put("y");
  // The first callback removes the second before its turn. The next turn shows that neither comes
  // back.
  loop->runOnce(1000);
  loop->runOnce(0);
  EXPECT_EQ(ran, std::vector<std::string>{"first"});
}

TEST(EventLoop, WritableSourceRunsWhileThePipeHasRoom) {
  auto loop = makeEventLoop();
  Pipe pipe;
  int ran = 0;
  EventLoop::SourceId source = 0;
  source = loop->watchWritable(pipe.writeEnd(), [&] {
    ++ran;
    loop->remove(source);
  });
  // An empty pipe's write end is writable at once; removing its own watch keeps the count at one.
  EXPECT_EQ(loop->runOnce(1000), 1);
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace tamiral
