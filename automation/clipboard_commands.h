// TRANSFERE moves text between a variable and the clipboard. With a desktop
// the clipboard is the desktop's, shared with every program; without one it
// is the console's own (sent on to the terminal where it can take it).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/runtime.h"

namespace tamiral {

bool cmdTransfere(Runtime& rt, std::string_view args);

// The clipboard's text in Windows-1252, at most capacity - 1 characters.
std::string clipboardText(Runtime& rt, size_t capacity);
void putOnClipboard(Runtime& rt, std::string_view text);

}  // namespace tamiral
