// The console window's keyboard and mouse as key-buffer bytes, and the
// six-key braille keyboard typed on the letter keys. Pure logic: the window
// passes in each message's facts (virtual key, Ctrl/Shift/Alt as they were),
// so the rules hold and are tested without a window system. Virtual key
// numbers are the Windows ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/key_buffer.h"

namespace tamiral {

namespace vk {
inline constexpr int kCancel = 0x03;  // Ctrl+Break
inline constexpr int kSpace = 0x20;
inline constexpr int kPageUp = 0x21, kPageDown = 0x22, kEnd = 0x23, kHome = 0x24;
inline constexpr int kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
inline constexpr int kInsert = 0x2D, kDelete = 0x2E;
inline constexpr int kF1 = 0x70, kF10 = 0x79, kF11 = 0x7A, kF12 = 0x7B;
}  // namespace vk

// The tones that tell which braille keyboard mode was chosen, each
// kSignalMs long, one after the other.
class BrailleKeyboardSignals {
 public:
  static constexpr int kSignalMs = 200;
  virtual ~BrailleKeyboardSignals() = default;
  virtual void play(const std::vector<int>& frequenciesHz) = 0;
};

// A signal tone as a WAVE file image to loop: one second, 8-bit mono at
// 11025 Hz, a square wave (96 then 160) ending on the silent 128.
std::string signalToneWave(int frequencyHz);

// What the window does with the message after the translation.
enum class KeyOutcome {
  kHandled,      // consumed
  kDefault,      // the window system's own processing
  kEndRun,       // Ctrl+Break: the console goes away
};

enum class MouseButton { kLeft, kRight, kMiddle };

class WindowKeys {
 public:
  WindowKeys(KeyBuffer& keys, BrailleKeyboardSignals& signals) : keys_(keys), signals_(signals) {}

  // 0 off; 1 one character per chord; 2 with capital and number signs (3
  // counts as 1). Plays the mode's signal; off plays one only when it was on.
  void setBrailleMode(int mode);
  int brailleMode() const { return mode_; }
  // On while the script runs: Ctrl+Break ends it and Alt keys are left to
  // the window system.
  void setCheckBreak(bool on) { checkBreak_ = on; }

  // A typed character (Windows-1252), after the key-down that made it.
  void character(uint8_t code, KeyModifiers state);
  KeyOutcome keyDown(int virtualKey, KeyModifiers state);
  // Alt without Ctrl, and F10.
  KeyOutcome systemKeyDown(int virtualKey, KeyModifiers state);
  KeyOutcome keyUp(int virtualKey, KeyModifiers state);

  void buttonDown(MouseButton button);
  // Positive: turned away from the user.
  void wheel(int delta);
  // A click that only activates the window is not a key.
  void focusGained(bool anyButtonDown) { swallowClick_ = anyButtonDown; }
  void focusLost() { swallowClick_ = false; }

 private:
  static constexpr uint8_t kNothing = 254;

  void clearSigns() { capitalOnce_ = capitalsLock_ = numberMode_ = false; }
  void translateChord();
  // Mode 2's capital sign, number sign and their effects on a character.
  uint8_t literary(uint8_t c);

  KeyBuffer& keys_;
  BrailleKeyboardSignals& signals_;
  int mode_ = 0;
  bool checkBreak_ = true;
  bool swallowClick_ = false;
  uint8_t chord_ = 0;     // dots pressed since the last chord, Space as bit 64
  uint8_t keysDown_ = 0;  // dot keys still held
  bool capitalOnce_ = false, capitalsLock_ = false, numberMode_ = false;
};

}  // namespace tamiral
