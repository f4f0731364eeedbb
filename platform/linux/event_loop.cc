/*
 * Runs callbacks from one thread around poll. Descriptor watches sit in a map by id, and timers
 * and posted work sit in a LoopSchedule. A nonblocking self-pipe is always the first polled
 * descriptor, so post can wake a waiting turn. Each runOnce builds the poll set afresh and waits
 * no longer than the schedule allows. It then runs posted work, ready watches and due timers, in
 * that order, and returns how many ran.
 */
#include "platform/event_loop.h"
#include "platform/loop_schedule.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace tamiral {

namespace {

int64_t monotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

class PollEventLoop : public EventLoop {
 public:
  PollEventLoop() {
    // On failure both ends stay -1: poll ignores a negative descriptor, so turns still run, but
    // post can no longer wake one.
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
  }
  ~PollEventLoop() override {
    for (int fd : wake_)
      if (fd >= 0) ::close(fd);
  }

  SourceId watchReadable(int fd, Callback onReady) override { return watch(fd, POLLIN, std::move(onReady)); }
  SourceId watchWritable(int fd, Callback onReady) override { return watch(fd, POLLOUT, std::move(onReady)); }

  SourceId addTimer(int64_t delayMs, Callback onDue) override {
    // Watches and timers share this counter, so remove can try both tables with one id.
    SourceId id = ++lastId_;
    // A negative delay is due at once.
    schedule_.addTimer(id, nowMs() + std::max<int64_t>(delayMs, 0), std::move(onDue));
    return id;
  }

  void remove(SourceId source) override {
    watches_.erase(source);
    schedule_.removeTimer(source);
  }

  void post(Callback work) override {
    schedule_.post(std::move(work));
    char byte = 1;
    // The pipe is nonblocking: when it is full, the write fails rather than blocks, and a wake is
    // already pending.
    [[maybe_unused]] ssize_t ignored = ::write(wake_[1], &byte, 1);
  }

  int runOnce(int timeoutMs) override {
    std::vector<pollfd> fds;
    std::vector<SourceId> ids;
    fds.push_back({wake_[0], POLLIN, 0});
    for (const auto& [id, watch] : watches_) {
      fds.push_back({watch.fd, watch.events, 0});
      ids.push_back(id);
    }
    int ready = ::poll(fds.data(), fds.size(), waitBudget(timeoutMs));
    if (ready < 0) ready = 0;  // a signal: the caller's loop comes back
    int ran = 0;
    if (fds[0].revents != 0) drainWakePipe();
    ran += schedule_.runPosted();
    // ids[i - 1] pairs with fds[i], since fds[0] is the wake pipe.
    for (size_t i = 1; ready > 0 && i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      auto found = watches_.find(ids[i - 1]);
      if (found == watches_.end()) continue;  // removed by an earlier callback
      Callback callback = found->second.onReady;  // the callback may remove itself
      callback();
      ++ran;
    }
    return ran + schedule_.runDueTimers(nowMs());
  }

  int64_t nowMs() override { return monotonicMs(); }

 private:
  struct Watch {
    int fd;
    short events;
    Callback onReady;
  };
  SourceId watch(int fd, short events, Callback onReady) {
    SourceId id = ++lastId_;
    watches_[id] = {fd, events, std::move(onReady)};
    return id;
  }

  // poll's limit: the schedule's, within an int.
  int waitBudget(int timeoutMs) {
    int64_t budget = schedule_.waitBudget(nowMs(), timeoutMs);
    // A wait longer than an int can hold is cut to INT_MAX ms.
    return static_cast<int>(std::min<int64_t>(budget, std::numeric_limits<int>::max()));
  }

  void drainWakePipe() {
    char bytes[64];
    // Reads until the nonblocking pipe is empty, so the next turn does not wake at once.
    while (::read(wake_[0], bytes, sizeof bytes) > 0) {
    }
  }

  int wake_[2] = {-1, -1};
  SourceId lastId_ = 0;
  std::map<SourceId, Watch> watches_;
  LoopSchedule schedule_;
};

}  // namespace

std::unique_ptr<EventLoop> makeEventLoop() { return std::make_unique<PollEventLoop>(); }

}  // namespace tamiral
