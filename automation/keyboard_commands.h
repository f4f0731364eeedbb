// DIGITA types a text into whatever window has the keyboard focus; ACIONA
// presses one named key with Ctrl, Shift and Alt.
#pragma once

#include <string_view>

#include "runtime/runtime.h"

namespace tamiral {

bool cmdDigita(Runtime& rt, std::string_view args);
bool cmdAciona(Runtime& rt, std::string_view args);

}  // namespace tamiral
