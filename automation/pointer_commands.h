// CLICA: moves the mouse pointer and clicks, double-clicks or only moves,
// at a point of the screen or of the foreground window.
#pragma once

#include <string_view>

#include "runtime/runtime.h"

namespace tamiral {

bool cmdClica(Runtime& rt, std::string_view args);

}  // namespace tamiral
