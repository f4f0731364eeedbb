/*
 * Turns the window's keyboard and mouse events into key-buffer bytes and runs the braille
 * keyboard. keyDown maps special keys through kSpecialKeys and Alt combinations through altCode to
 * extended codes, while character queues typed characters. In braille mode, letter-key downs
 * gather dots in chord_ and keysDown_, and keyUp translates the chord once the last dot key is up.
 * In mode 2, literary rewrites each chord's character; its capital and number flags carry over
 * between chords until clearSigns.
 */
#include "console/window_keys.h"

#include <algorithm>
#include <array>
#include <optional>

#include "console/braille.h"
#include "speech/wave_playback.h"

namespace tamiral {

namespace {

constexpr uint8_t kBackspace = 8, kCtrlBackspace = 127, kEnter = 13, kCtrlEnter = 10;
// Insert's row is recognised by its ctrl code being kCtrlInsert.
constexpr uint8_t kShiftInsert = 254, kCtrlInsert = 255;

struct SpecialKey {
  int virtualKey;
  uint8_t plain, ctrl;
};

// Shift and Alt leave these codes alone, so Ctrl+Alt+Up gives Ctrl+Up's 113.
constexpr std::array<SpecialKey, 22> kSpecialKeys{{
    {vk::kF1, 59, 94},      {vk::kF1 + 1, 60, 95},  {vk::kF1 + 2, 61, 96},  {vk::kF1 + 3, 62, 97},
    {vk::kF1 + 4, 63, 98},  {vk::kF1 + 5, 64, 99},  {vk::kF1 + 6, 65, 100}, {vk::kF1 + 7, 66, 101},
    {vk::kF1 + 8, 67, 102}, {vk::kF10, 68, 103},    {vk::kF11, 69, 104},    {vk::kF12, 70, 105},
    {vk::kInsert, 82, kCtrlInsert},                 {vk::kDelete, 83, 83},  {vk::kHome, 71, 119},
    {vk::kEnd, 79, 117},    {vk::kPageUp, 73, 132}, {vk::kPageDown, 81, 118}, {vk::kUp, 72, 113},
    {vk::kDown, 80, 114},   {vk::kLeft, 75, 115},   {vk::kRight, 77, 116},
}};

std::optional<SpecialKey> specialKey(int virtualKey) {
  for (const SpecialKey& key : kSpecialKeys)
    if (key.virtualKey == virtualKey) return key;
  return std::nullopt;
}

// The codes Alt gives with letters and digits, as the PC keyboard's scan codes.
constexpr std::array<uint8_t, 26> kAltLetters{30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                              49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Letters index kAltLetters from 'A', so X (index 23) gives 45; digits 1 to 9 give 120 to 128.
std::optional<uint8_t> altCode(int virtualKey) {
  if (virtualKey >= 'A' && virtualKey <= 'Z') return kAltLetters[static_cast<size_t>(virtualKey - 'A')];
  if (virtualKey >= '1' && virtualKey <= '9') return static_cast<uint8_t>(120 + virtualKey - '1');
  if (virtualKey == '0') return 129;
  return std::nullopt;
}

constexpr uint8_t kSpaceBit = 64;

// F D S J K L are dots 1 to 6, Space the seventh key.
uint8_t dotBit(int virtualKey) {
  // Each dot key is one bit, so a chord is the OR of its keys: F with D gives 3.
  switch (virtualKey) {
    case 'F': return 1;
    case 'D': return 2;
    case 'S': return 4;
    case 'J': return 8;
    case 'K': return 16;
    case 'L': return 32;
    case vk::kSpace: return kSpaceBit;
    default: return 0;
  }
}

bool isLetterKey(int virtualKey) { return virtualKey >= 'A' && virtualKey <= 'Z'; }
bool isLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string signalToneWave(int frequencyHz) {
  constexpr int kRate = 11025;
  // Integer division sets the samples per period: 800 Hz gives 11025 / 800 = 13, the first 6 at 96
  // and the other 7 at 160. Clamping and the minimum of 2 make 20000 Hz alternate 96 and 160.
  int period = std::max(kRate / std::clamp(frequencyHz, 1, kRate), 2);
  std::string samples(kRate, '\0');
  for (int i = 0; i < kRate; ++i) samples[static_cast<size_t>(i)] = static_cast<char>(i % period < period / 2 ? 96 : 160);
  samples.back() = static_cast<char>(128);
  return buildWaveHeader(samples.size(), kRate, 8, 1) + samples;
}

void WindowKeys::setBrailleMode(int mode) {
  // Only the low two bits count, so the character '3' gives 3, taken as 1, and '2' gives 2.
  mode &= 3;
  if (mode == 3) mode = 1;
  if (mode == 0) {
    if (mode_ != 0) signals_.play({100});
    // Dropping the half-typed chord and held keys keeps them out of the next chord once the
    // keyboard is on again.
    chord_ = keysDown_ = 0;
    clearSigns();
  } else {
    signals_.play({800, mode == 1 ? 1600 : 400});
  }
  mode_ = mode;
}

// In braille mode every ASCII letter and Space is dropped, not only the dot keys; digits, accented
// letters and control codes still go through.
void WindowKeys::character(uint8_t code, KeyModifiers state) {
  // The braille keyboard's keys type chords, not letters.
  if (mode_ != 0 && (code == ' ' || isLetter(code))) return;
  if (code == kBackspace) code = state.ctrl ? kCtrlBackspace : kBackspace;
  else if (code == kEnter) code = state.ctrl ? kCtrlEnter : kEnter;
  keys_.push(code, state);
}

KeyOutcome WindowKeys::keyDown(int virtualKey, KeyModifiers state) {
  if (checkBreak_ && virtualKey == vk::kCancel) return KeyOutcome::kEndRun;
  if (state.alt) {
    if (state.ctrl && virtualKey == vk::kF12) {
      setBrailleMode(0);
      return KeyOutcome::kHandled;
    }
    if (state.ctrl && virtualKey == vk::kF11) {
      // From off or mode 2 this gives mode 1; from mode 1 it gives mode 2.
      setBrailleMode(mode_ == 1 ? 2 : 1);
      return KeyOutcome::kHandled;
    }
    if (std::optional<uint8_t> code = altCode(virtualKey)) {
      keys_.pushExtended(*code, state);
      return KeyOutcome::kHandled;
    }
  }
  if (!state.ctrl && mode_ != 0) {
    if (uint8_t bit = dotBit(virtualKey)) {
      chord_ |= bit;
      keysDown_ |= bit;
      return KeyOutcome::kHandled;
    }
  }
  if (std::optional<SpecialKey> key = specialKey(virtualKey)) {
    uint8_t code = state.ctrl ? key->ctrl : key->plain;
    // Shift+Insert gets its own code only without Ctrl. Keys found in neither table, plain letters
    // included, queue nothing here.
    if (!state.ctrl && key->ctrl == kCtrlInsert && state.shift) code = kShiftInsert;
    keys_.pushExtended(code, state);
  }
  return KeyOutcome::kHandled;
}

// During a run F10 and Alt+key belong to the window system (its menu and
// Alt+F4), except the Alt+arrow moves.
KeyOutcome WindowKeys::systemKeyDown(int virtualKey, KeyModifiers state) {
  // checkBreak_ also marks a run in progress: while on, only Alt+Left and Alt+Right reach keyDown.
  if (checkBreak_ && virtualKey != vk::kLeft && virtualKey != vk::kRight) return KeyOutcome::kDefault;
  return keyDown(virtualKey, state);
}

KeyOutcome WindowKeys::keyUp(int virtualKey, KeyModifiers state) {
  if (mode_ == 0) return KeyOutcome::kDefault;
  if (state.ctrl || !(isLetterKey(virtualKey) || virtualKey == vk::kSpace)) {
    clearSigns();
    return KeyOutcome::kDefault;
  }
  // A letter that is no dot key clears no bit; released with no dot held, it translates an empty
  // chord.
  keysDown_ &= static_cast<uint8_t>(~dotBit(virtualKey));
  if (keysDown_ == 0) translateChord();
  return KeyOutcome::kHandled;
}

void WindowKeys::translateChord() {
  uint8_t c = kNothing;
  if (chord_ & kSpaceBit) {
    clearSigns();
    uint8_t dots = chord_ & 63;
    // With Space the character is cut to its low five bits: dot 1's 'a' (0x61) gives 1, Ctrl+A.
    // Either way the signs are forgotten.
    c = dots == 0 ? ' ' : static_cast<uint8_t>(braille::chordTableChar(dots) & 31);
  } else {
    c = braille::chordTableChar(chord_);
    if (mode_ == 2) c = literary(c);
  }
  if (c != kNothing) keys_.push(c);
  chord_ = 0;
}

uint8_t WindowKeys::literary(uint8_t c) {
  // Substitutions come first, then number mode, then capitals, so digits are never capitalised and
  // only a to z change case.
  if (c == '\'') c = '.';
  else if (c == 0xFB) c = '@';  // û
  if (numberMode_) {
    if (c >= 'a' && c <= 'i') c = static_cast<uint8_t>('1' + (c - 'a'));
    else if (c == 'j') c = '0';
    else if (c == '~') numberMode_ = false;
  }
  if ((capitalOnce_ || capitalsLock_) && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
  if (c == '#') {
    numberMode_ = true;
    return kNothing;
  }
  // A capital sign right after another locks capitals until clearSigns; neither types anything.
  if (c == '{') {
    if (capitalOnce_) capitalsLock_ = true;
    capitalOnce_ = true;
    return kNothing;
  }
  capitalOnce_ = false;
  return c;
}

void WindowKeys::buttonDown(MouseButton button) {
  // Only a button-down clears the flag, so a wheel turn after activation leaves the next click
  // swallowed.
  if (swallowClick_) {
    swallowClick_ = false;
    return;
  }
  switch (button) {
    case MouseButton::kLeft: keys_.push(kEnter); break;
    case MouseButton::kRight: keys_.push(27); break;
    // 67 is F9's plain code in kSpecialKeys, so the middle button acts as F9.
    case MouseButton::kMiddle: keys_.pushExtended(67); break;
  }
}

void WindowKeys::wheel(int delta) {
  // 72 and 80 are Up's and Down's codes; a turn of any size gives one arrow, and zero gives none.
  if (delta > 0) keys_.pushExtended(72);
  else if (delta < 0) keys_.pushExtended(80);
}

}  // namespace tamiral
