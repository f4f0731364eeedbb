/*
 * Keeps a loop's timers by source id and a queue of work posted from other threads. Only the
 * posted queue is under the mutex, so timers belong to the loop's own thread. The loop asks
 * waitBudget how long it may sleep, then calls runPosted and runDueTimers.
 */
#include "platform/loop_schedule.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tamiral {

// An id that already has a timer is replaced.
void LoopSchedule::addTimer(SourceId id, int64_t dueMs, Callback onDue) { timers_[id] = {dueMs, std::move(onDue)}; }

void LoopSchedule::post(Callback work) {
  std::lock_guard lock(postedMutex_);
  posted_.push_back(std::move(work));
}

int64_t LoopSchedule::waitBudget(int64_t nowMs, int timeoutMs) {
  {
    std::lock_guard lock(postedMutex_);
    if (!posted_.empty()) return 0;
  }
  int64_t budget = timeoutMs < 0 ? std::numeric_limits<int64_t>::max() : timeoutMs;
  // With a 500 ms limit and a timer due in 200 ms, the budget is 200. An overdue timer gives 0.
  for (const auto& [id, timer] : timers_) budget = std::min(budget, std::max<int64_t>(timer.dueMs - nowMs, 0));
  return budget == std::numeric_limits<int64_t>::max() ? -1 : budget;
}

int LoopSchedule::runPosted() {
  std::vector<Callback> work;
  {
    std::lock_guard lock(postedMutex_);
    // Work runs outside the lock, so callbacks may post; work they post waits for the next call.
    work.swap(posted_);
  }
  for (Callback& callback : work) callback();
  return static_cast<int>(work.size());
}

int LoopSchedule::runDueTimers(int64_t nowMs) {
  std::vector<SourceId> due;
  // Ids are gathered first because callbacks may change the map while it is walked.
  for (const auto& [id, timer] : timers_)
    if (timer.dueMs <= nowMs) due.push_back(id);
  int ran = 0;
  for (SourceId id : due) {
    auto found = timers_.find(id);
    if (found == timers_.end()) continue;  // removed by an earlier callback
    Callback callback = std::move(found->second.onDue);
    // The timer is erased before its callback runs, so the callback may add the same id again.
    timers_.erase(found);
    callback();
    ++ran;
  }
  return ran;
}

}  // namespace tamiral
