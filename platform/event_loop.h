// The one loop every wait of the runtime iterates. The runtime runs on one
// thread; whatever must be served while a script waits (the terminal's keys,
// sockets, child exits, a display connection, a library's callbacks) joins
// here as a source, and the console's waits (delayMs, processMessages, key
// reads) run the loop until their own condition holds or their time is up.
//
// Rules for sources:
// - Callbacks run on the loop's thread, inside runOnce, one at a time. They
//   may add and remove sources (their own too) but must not call runOnce.
// - A watched descriptor is level-triggered: while it stays readable its
//   callback runs on every turn, so the callback must read what is there, or
//   remove its source once the descriptor has ended (hang-up, error), or the
//   loop spins.
// - The loop never reads, writes or closes a watched descriptor.
// - Only post() may be called from another thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace tamiral {

class EventLoop {
 public:
  // 0 is never a source.
  using SourceId = uint64_t;
  using Callback = std::function<void()>;

  virtual ~EventLoop() = default;

  // onReady runs on each turn of the loop that finds fd readable (or hung up,
  // or failed: the callback's read tells).
  virtual SourceId watchReadable(int fd, Callback onReady) = 0;
  // The same for writability (a connection being made, a full pipe draining).
  virtual SourceId watchWritable(int fd, Callback onReady) = 0;
  // onDue runs once, on the first turn at or after delayMs from now on the
  // loop's clock; the source is gone afterwards (add another to repeat).
  virtual SourceId addTimer(int64_t delayMs, Callback onDue) = 0;
  // Harmless for a source already gone.
  virtual void remove(SourceId source) = 0;
  // From any thread: work runs on the loop's thread at its next turn; a
  // loop waiting in another thread's runOnce wakes at once.
  virtual void post(Callback work) = 0;

  // One turn: waits until a source is ready, a timer is due or work was
  // posted, but at most timeoutMs (0: no waiting; -1: no limit), then runs
  // every callback that is ready. Returns how many ran. A signal may end the
  // wait early with nothing run; callers loop on their own deadline.
  virtual int runOnce(int timeoutMs) = 0;
  // Milliseconds on the loop's clock: monotonic, for deadlines.
  virtual int64_t nowMs() = 0;
};

// The process's loop over poll(2) and the monotonic clock.
std::unique_ptr<EventLoop> makeEventLoop();

}  // namespace tamiral
