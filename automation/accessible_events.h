// What MSAA keeps between commands: the ring of recorded focus and
// foreground events and the properties of the last object read.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/event_loop.h"

namespace tamiral {

// 100 slots; the writer never looks at the read position, so after 100
// unread events the ring reads as empty and later events overwrite older
// ones.
struct EventRing {
  struct Slot {
    uint32_t event = 0, window = 0, object = 0, child = 0;
  };
  static constexpr int kSize = 100;
  std::array<Slot, kSize> slots{};
  int writeAt = 0, readAt = 0;

  bool empty() const { return writeAt == readAt; }
  void record(const Slot& slot) {
    slots[writeAt] = slot;
    writeAt = (writeAt + 1) % kSize;
  }
  Slot take() {
    Slot slot = slots[readAt];
    readAt = (readAt + 1) % kSize;
    return slot;
  }
};

struct AccessibleInfo {
  std::string name, roleText, stateText, value;
  uint32_t roleCode = 0;
  int32_t left = 0, top = 0, width = 0, height = 0;
};

struct MsaaState {
  EventRing ring;
  AccessibleInfo info;
  // The loop's timer that serves the accessibility service while recording.
  EventLoop* loop = nullptr;
  EventLoop::SourceId serving = 0;

  MsaaState() = default;
  MsaaState(const MsaaState&) = delete;
  MsaaState& operator=(const MsaaState&) = delete;
  ~MsaaState() {
    if (loop && serving) loop->remove(serving);
  }
};

}  // namespace tamiral
