#include "automation/sensor_commands.h"

#include <optional>

#include "console/talking_console.h"
#include "engine/readers.h"
#include "text/cp1252.h"
#include "text/text.h"

namespace tamiral {

namespace {

constexpr int kSwitchColumns = 8;

void settle(Runtime& rt) { rt.console.delayMs(1); }

// Opened once; the next SENSOR tries again (and says so again) when the
// port is missing.
bool openPortIo(Runtime& rt) {
  SensorState& sensor = rt.sensor;
  if (sensor.port) return true;
  sensor.port = sensor.openPort();
  if (!sensor.port) {
    rt.console.writeLineAndSpeak("inpout32.dll não disponível."_cp);
    return false;
  }
  sensor.port->writeControl(255);
  settle(rt);
  sensor.port->writeData(1);
  settle(rt);
  sensor.baseline = sensor.port->readStatus();
  return true;
}

// Column i drives data line 7 - i low; the status register's four high
// bits are then sensors 4i+1 .. 4i+4. The lowest-numbered one set, or 0.
int firstActiveSensor(Runtime& rt) {
  ParallelPort& port = *rt.sensor.port;
  int first = 0;
  for (int column = 0; column < kSwitchColumns; ++column) {
    port.writeControl(255);
    settle(rt);
    port.writeData(static_cast<uint8_t>(255 ^ (128 >> column)));
    settle(rt);
    uint8_t bits = port.readStatus() ^ rt.sensor.baseline;
    for (int row = 0; row < 4; ++row)
      if (first == 0 && (bits & (0x80 >> row))) first = 4 * column + row + 1;
  }
  return first;
}

}  // namespace

bool cmdSensor(Runtime& rt, std::string_view args) {
  bool open = openPortIo(rt);
  std::optional<VarSlot> slot = takeVariable(rt.vars, args);
  if (!slot) return false;
  rt.vars.set(*slot, decimal(open ? firstActiveSensor(rt) : 0));
  return true;
}

}  // namespace tamiral
