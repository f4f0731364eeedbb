#include "platform/event_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <map>
#include <mutex>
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
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
  }
  ~PollEventLoop() override {
    for (int fd : wake_)
      if (fd >= 0) ::close(fd);
  }

  SourceId watchReadable(int fd, Callback onReady) override { return watch(fd, POLLIN, std::move(onReady)); }
  SourceId watchWritable(int fd, Callback onReady) override { return watch(fd, POLLOUT, std::move(onReady)); }

  SourceId addTimer(int64_t delayMs, Callback onDue) override {
    SourceId id = ++lastId_;
    timers_[id] = {nowMs() + std::max<int64_t>(delayMs, 0), std::move(onDue)};
    return id;
  }

  void remove(SourceId source) override {
    watches_.erase(source);
    timers_.erase(source);
  }

  void post(Callback work) override {
    {
      std::lock_guard lock(postedMutex_);
      posted_.push_back(std::move(work));
    }
    char byte = 1;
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
    ran += runPosted();
    for (size_t i = 1; ready > 0 && i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      auto found = watches_.find(ids[i - 1]);
      if (found == watches_.end()) continue;  // removed by an earlier callback
      Callback callback = found->second.onReady;  // the callback may remove itself
      callback();
      ++ran;
    }
    return ran + runDueTimers();
  }

  int64_t nowMs() override { return monotonicMs(); }

 private:
  struct Watch {
    int fd;
    short events;
    Callback onReady;
  };
  struct Timer {
    int64_t dueMs;
    Callback onDue;
  };

  SourceId watch(int fd, short events, Callback onReady) {
    SourceId id = ++lastId_;
    watches_[id] = {fd, events, std::move(onReady)};
    return id;
  }

  // The caller's limit, shortened to the next timer; no wait at all when
  // work is already posted.
  int waitBudget(int timeoutMs) {
    int64_t budget = timeoutMs < 0 ? std::numeric_limits<int>::max() : timeoutMs;
    {
      std::lock_guard lock(postedMutex_);
      if (!posted_.empty()) return 0;
    }
    if (!timers_.empty()) {
      int64_t now = nowMs();
      for (const auto& [id, timer] : timers_) budget = std::min(budget, std::max<int64_t>(timer.dueMs - now, 0));
    }
    if (timeoutMs < 0 && budget == std::numeric_limits<int>::max()) return -1;
    return static_cast<int>(budget);
  }

  void drainWakePipe() {
    char bytes[64];
    while (::read(wake_[0], bytes, sizeof bytes) > 0) {
    }
  }

  int runPosted() {
    std::vector<Callback> work;
    {
      std::lock_guard lock(postedMutex_);
      work.swap(posted_);
    }
    for (Callback& callback : work) callback();
    return static_cast<int>(work.size());
  }

  int runDueTimers() {
    int64_t now = nowMs();
    std::vector<SourceId> due;
    for (const auto& [id, timer] : timers_)
      if (timer.dueMs <= now) due.push_back(id);
    int ran = 0;
    for (SourceId id : due) {
      auto found = timers_.find(id);
      if (found == timers_.end()) continue;
      Callback callback = std::move(found->second.onDue);
      timers_.erase(found);
      callback();
      ++ran;
    }
    return ran;
  }

  int wake_[2] = {-1, -1};
  SourceId lastId_ = 0;
  std::map<SourceId, Watch> watches_;
  std::map<SourceId, Timer> timers_;
  std::mutex postedMutex_;
  std::vector<Callback> posted_;
};

}  // namespace

std::unique_ptr<EventLoop> makeEventLoop() { return std::make_unique<PollEventLoop>(); }

}  // namespace tamiral
