// SENSOR reads a matrix of 32 switches wired to the first parallel port.
#pragma once

#include <string_view>

#include "runtime/runtime.h"

namespace tamiral {

bool cmdSensor(Runtime& rt, std::string_view args);

}  // namespace tamiral
