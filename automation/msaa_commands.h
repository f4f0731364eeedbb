// MSAA follows the desktop's focus and foreground changes and reads the
// accessibility properties of the objects behind them or under a point.
#pragma once

#include <string_view>

#include "runtime/runtime.h"

namespace tamiral {

bool cmdMsaa(Runtime& rt, std::string_view args);

}  // namespace tamiral
