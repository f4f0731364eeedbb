// Synthetic key strokes as scripts ask for them: keys named by Windows
// virtual-key codes with Shift, Ctrl and Alt, and characters typed with the
// keys the keyboard map has for them.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/runtime.h"

namespace tamiral {

// Low byte the virtual key, high byte the modifiers it is pressed with.
constexpr uint16_t kShiftBit = 0x100, kCtrlBit = 0x200, kAltBit = 0x400;

// Shift, Ctrl and Alt go down in that order for the bits set, the key is
// pressed and released, and the modifiers come up in the same order.
// NumLock (144) is flipped instead of pressed.
void pressWithModifiers(Runtime& rt, uint16_t keyCode);
// The key with the modifiers asked for, then the pause (0 for none).
void pressKey(Runtime& rt, int virtualKey, bool ctrl, bool shift, bool alt, int pauseMs);
// One character of Windows-1252 as the keyboard types it, then the pause.
void typeChar(Runtime& rt, uint8_t character, int pauseMs);
void typeText(Runtime& rt, std::string_view text, int pauseMs);
// The key of a character pressed without modifiers (a letter is its lower
// case); characters outside 32..127 are typed.
void tapKey(Runtime& rt, uint8_t character);

// The accent a character of 128..255 is typed with and its base letter;
// the accent is '_' for characters typed as they are.
struct DeadKeyPair {
  char accent;
  char base;
  bool operator==(const DeadKeyPair&) const = default;
};
DeadKeyPair deadKeyPair(uint8_t character);

}  // namespace tamiral
