// The switch sensor's port, open from the first SENSOR that finds it to the
// program's end, and the status byte read when it was opened.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/parallel_port.h"

namespace tamiral {

struct SensorState {
  std::function<std::unique_ptr<ParallelPort>()> openPort = openSystemParallelPort;
  std::unique_ptr<ParallelPort> port;
  uint8_t baseline = 0;
};

}  // namespace tamiral
