// The loop on Windows: timers and posted work wait on one event; watched
// descriptors (C runtime descriptors of pipes, files and the console) have
// no common wait there, so while any is watched the wait is cut into short
// slices and each is asked whether it is ready. The thread's window messages
// (the console window's keys and painting) wake the wait too and are
// dispatched at every turn, so every wait of the runtime keeps the window
// alive and no wait for keys holds up the other sources.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "platform/event_loop.h"
#include "platform/loop_schedule.h"

namespace tamiral {

namespace {

constexpr int64_t kWatchSliceMs = 5;

// Readable: bytes in a pipe, or its writer gone (the callback's read tells);
// a file always; a console when input events wait.
bool readable(int fd) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return true;
  switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) return true;
      return available > 0;
    }
    case FILE_TYPE_CHAR:
      return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    default:
      return true;
  }
}

class WindowsEventLoop : public EventLoop {
 public:
  WindowsEventLoop() : wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~WindowsEventLoop() override {
    if (wake_) CloseHandle(wake_);
  }

  SourceId watchReadable(int fd, Callback onReady) override { return watch(fd, true, std::move(onReady)); }
  SourceId watchWritable(int fd, Callback onReady) override { return watch(fd, false, std::move(onReady)); }
  SourceId addTimer(int64_t delayMs, Callback onDue) override {
    SourceId id = ++lastId_;
    schedule_.addTimer(id, nowMs() + std::max<int64_t>(delayMs, 0), std::move(onDue));
    return id;
  }
  void remove(SourceId source) override {
    watches_.erase(source);
    schedule_.removeTimer(source);
  }
  void post(Callback work) override {
    schedule_.post(std::move(work));
    SetEvent(wake_);
  }

  int runOnce(int timeoutMs) override {
    int dispatched = dispatchMessages();
    int64_t budget = dispatched > 0 ? 0 : schedule_.waitBudget(nowMs(), timeoutMs);
    int64_t deadline = budget < 0 ? -1 : nowMs() + budget;
    std::vector<SourceId> ready;
    for (;;) {
      ready = readyWatches();
      if (!ready.empty()) break;
      int64_t left = deadline < 0 ? std::numeric_limits<int32_t>::max() : std::max<int64_t>(deadline - nowMs(), 0);
      if (!watches_.empty()) left = std::min(left, kWatchSliceMs);
      DWORD woke = MsgWaitForMultipleObjects(1, &wake_, FALSE, static_cast<DWORD>(left), QS_ALLINPUT);
      if (woke == WAIT_OBJECT_0 + 1) dispatched += dispatchMessages();
      if (woke == WAIT_OBJECT_0 || dispatched > 0 || (deadline >= 0 && nowMs() >= deadline)) {
        ready = readyWatches();
        break;
      }
    }
    int ran = dispatched + schedule_.runPosted();
    for (SourceId id : ready) {
      auto found = watches_.find(id);
      if (found == watches_.end()) continue;  // removed by an earlier callback
      Callback callback = found->second.onReady;  // the callback may remove itself
      callback();
      ++ran;
    }
    return ran + schedule_.runDueTimers(nowMs());
  }

  int64_t nowMs() override { return static_cast<int64_t>(GetTickCount64()); }

 private:
  struct Watch {
    int fd;
    bool forReading;
    Callback onReady;
  };
  SourceId watch(int fd, bool forReading, Callback onReady) {
    SourceId id = ++lastId_;
    watches_[id] = {fd, forReading, std::move(onReady)};
    return id;
  }

  // Nothing of ours ends on the quit message, so it is passed over.
  static int dispatchMessages() {
    int dispatched = 0;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
      ++dispatched;
    }
    return dispatched;
  }

  // A pipe cannot tell how much room it has: a watched writer counts as
  // ready at every turn, and its write finds out.
  std::vector<SourceId> readyWatches() {
    std::vector<SourceId> ready;
    for (const auto& [id, watch] : watches_)
      if (!watch.forReading || readable(watch.fd)) ready.push_back(id);
    return ready;
  }

  HANDLE wake_;
  SourceId lastId_ = 0;
  std::map<SourceId, Watch> watches_;
  LoopSchedule schedule_;
};

}  // namespace

std::unique_ptr<EventLoop> makeEventLoop() { return std::make_unique<WindowsEventLoop>(); }

}  // namespace tamiral
