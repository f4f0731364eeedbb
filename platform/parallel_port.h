// The first parallel port's three registers, for the switch sensor.
#pragma once

#include <cstdint>
#include <memory>

namespace tamiral {

class ParallelPort {
 public:
  virtual ~ParallelPort() = default;
  virtual void writeData(uint8_t value) = 0;
  virtual void writeControl(uint8_t value) = 0;
  virtual uint8_t readStatus() = 0;
};

// /dev/parport0 through the kernel's ppdev interface, claimed for this
// process; nothing when the device is missing or cannot be claimed.
std::unique_ptr<ParallelPort> openSystemParallelPort();

}  // namespace tamiral
