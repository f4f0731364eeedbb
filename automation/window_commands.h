// JANELA closes, restores, maximizes or minimizes another program's window
// found by its title; CAPTURA reads the foreground window's title, the
// focused object's text, or an edit field through the clipboard.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/runtime.h"

namespace tamiral {

bool cmdJanela(Runtime& rt, std::string_view args);
bool cmdCaptura(Runtime& rt, std::string_view args);

// The foreground window's title in Windows-1252, at most maxLength
// characters; empty when there is none.
std::string foregroundWindowTitle(Runtime& rt, size_t maxLength);

}  // namespace tamiral
