#include <windows.h>

#include "platform/power_status.h"

namespace tamiral {

namespace {

class SystemPowerStatus : public PowerStatus {
 public:
  PowerState read() override {
    PowerState state;
    SYSTEM_POWER_STATUS status;
    if (!GetSystemPowerStatus(&status)) return state;
    // 128: no system battery; 255: unknown.
    if (!(status.BatteryFlag & 128) && status.BatteryFlag != 255 && status.BatteryLifePercent <= 100)
      state.batteryPercent = status.BatteryLifePercent;
    state.lineOffline = status.ACLineStatus == 0;
    return state;
  }
};

}  // namespace

// The folder names the Linux kernel's supply folder; Windows asks the system.
std::unique_ptr<PowerStatus> makeSystemPowerStatus(std::string) { return std::make_unique<SystemPowerStatus>(); }

}  // namespace tamiral
