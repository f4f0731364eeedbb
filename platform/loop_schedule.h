// What every system's event loop keeps alike: its timers and the work other
// threads post to it. The loop hands out the source ids, which its timers
// share with its watches, and keeps its own clock and way of waiting.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/event_loop.h"

namespace tamiral {

class LoopSchedule {
 public:
  using Callback = EventLoop::Callback;
  using SourceId = EventLoop::SourceId;

  void addTimer(SourceId id, int64_t dueMs, Callback onDue);
  // Harmless for an id that is no timer.
  void removeTimer(SourceId id) { timers_.erase(id); }
  // From any thread; the loop wakes itself.
  void post(Callback work);

  // The caller's limit (-1: none), shortened to the next timer; 0 when work
  // is already posted. -1: wait without limit.
  int64_t waitBudget(int64_t nowMs, int timeoutMs);
  // Each returns how many callbacks ran. Callbacks may add and remove timers.
  int runPosted();
  int runDueTimers(int64_t nowMs);

 private:
  struct Timer {
    int64_t dueMs;
    Callback onDue;
  };

  std::map<SourceId, Timer> timers_;
  std::mutex postedMutex_;
  std::vector<Callback> posted_;
};

}  // namespace tamiral
