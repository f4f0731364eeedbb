// Windows virtual-key codes and characters as X keysyms: the one table the
// X desktop uses to find keys.
#pragma once

#include <cstdint>

namespace tamiral {

// 0 for a code that names no key here.
uint32_t keysymForVirtualKey(int virtualKey);
// The keysym that types a character (Unicode): Latin-1 keysyms are the code
// itself, every other character has the Unicode keysym range.
uint32_t keysymForCharacter(char32_t character);
// The dead keysym of an accent character ("`", "´", "^", "~", "¨"); 0 for
// any other character.
uint32_t deadKeysymForAccent(char32_t accent);

}  // namespace tamiral
