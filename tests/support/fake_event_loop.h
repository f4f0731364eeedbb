// An event loop for tests: time is a number that turns move, descriptors are
// numbers a test marks ready. A turn serves posted work, ready descriptors
// and due timers; when nothing is ready it moves the clock to the next timer
// or by the turn's limit. A turn without a limit and with nothing that could
// ever become ready returns at once, so no test hangs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/event_loop.h"

namespace tamiral {

class FakeEventLoop : public EventLoop {
 public:
  int64_t now = 0;
  int turns = 0;

  // Level-triggered, as poll: a ready descriptor's callback runs on every
  // turn until the test (or the callback) calls setReady(fd, false).
  void setReady(int fd, bool ready = true) {
    if (ready)
      ready_.insert(fd);
    else
      ready_.erase(fd);
  }
  bool watching(int fd) const {
    return std::any_of(watches_.begin(), watches_.end(), [fd](const auto& w) { return w.second.fd == fd; });
  }
  size_t timerCount() const { return timers_.size(); }

  SourceId watchReadable(int fd, Callback onReady) override { return watch(fd, std::move(onReady)); }
  SourceId watchWritable(int fd, Callback onReady) override { return watch(fd, std::move(onReady)); }
  SourceId addTimer(int64_t delayMs, Callback onDue) override {
    timers_[++lastId_] = {now + std::max<int64_t>(delayMs, 0), std::move(onDue)};
    return lastId_;
  }
  void remove(SourceId source) override {
    watches_.erase(source);
    timers_.erase(source);
  }
  void post(Callback work) override { posted_.push_back(std::move(work)); }

  int runOnce(int timeoutMs) override {
    ++turns;
    int ran = serve();
    if (ran > 0 || timeoutMs == 0) return ran;
    std::optional<int64_t> next = nextDue();
    if (timeoutMs < 0 && !next) return 0;
    int64_t limit = timeoutMs < 0 ? *next : now + timeoutMs;
    now = next ? std::min(limit, *next) : limit;
    return serve();
  }
  int64_t nowMs() override { return now; }

 private:
  struct Watch {
    int fd;
    Callback onReady;
  };
  struct Timer {
    int64_t dueMs;
    Callback onDue;
  };

  SourceId watch(int fd, Callback onReady) {
    watches_[++lastId_] = {fd, std::move(onReady)};
    return lastId_;
  }

  std::optional<int64_t> nextDue() const {
    std::optional<int64_t> next;
    for (const auto& [id, timer] : timers_) next = next ? std::min(*next, timer.dueMs) : timer.dueMs;
    return next;
  }

  int serve() {
    int ran = 0;
    std::vector<Callback> work;
    work.swap(posted_);
    for (Callback& callback : work) {
      callback();
      ++ran;
    }
    std::vector<SourceId> ids;
    for (const auto& [id, w] : watches_)
      if (ready_.count(w.fd)) ids.push_back(id);
    for (const auto& [id, timer] : timers_)
      if (timer.dueMs <= now) ids.push_back(id);
    for (SourceId id : ids) {
      if (auto w = watches_.find(id); w != watches_.end()) {
        Callback callback = w->second.onReady;
        callback();
        ++ran;
      } else if (auto t = timers_.find(id); t != timers_.end()) {
        Callback callback = std::move(t->second.onDue);
        timers_.erase(t);
        callback();
        ++ran;
      }
    }
    return ran;
  }

  SourceId lastId_ = 0;
  std::map<SourceId, Watch> watches_;
  std::map<SourceId, Timer> timers_;
  std::set<int> ready_;
  std::vector<Callback> posted_;
};

}  // namespace tamiral
