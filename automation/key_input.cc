/*
 * Turns script requests into synthetic key events on the runtime's desktop. Virtual keys go
 * through pressWithModifiers, which wraps one stroke in modifier downs and ups. Characters go
 * through typeChar, which chooses by range: control codes become Ctrl chords, and ASCII uses the
 * map's key or a borrowed one. Bytes of 128..255 try their own key, then a dead key with the base
 * letter from deadKeyPair, then a borrowed key, then the accent and a space. Pauses wait on the
 * runtime's console.
 */
#include "automation/key_input.h"

#include <optional>

#include "console/talking_console.h"
#include "text/cp1252.h"

namespace tamiral {

namespace {

// Windows virtual-key codes for the three modifiers and NumLock.
constexpr int kShift = 16, kCtrl = 17, kAlt = 18, kNumLock = 144;

struct Modifier {
  uint16_t bit;
  int virtualKey;
};
// One table serves both passes in pressWithModifiers, so modifiers are released in the order they
// were pressed, not in reverse.
constexpr Modifier kModifiers[] = {{kShiftBit, kShift}, {kCtrlBit, kCtrl}, {kAltBit, kAlt}};

void pause(Runtime& rt, int milliseconds) {
  if (milliseconds > 0) rt.console.waitMs(milliseconds);
}

// NumLock goes through the desktop's flip rather than a down and up pair.
void keyStroke(Desktop& desktop, int virtualKey) {
  if (virtualKey == kNumLock) {
    desktop.flipNumLock();
    return;
  }
  desktop.sendVirtualKey(virtualKey, true);
  desktop.sendVirtualKey(virtualKey, false);
}

// Shift is sent as a virtual key, while the typed key is the map's own key code; Shift is held
// only around that one stroke.
void pressTypingKey(Desktop& desktop, TypingKey key) {
  if (key.shift) desktop.sendVirtualKey(kShift, true);
  desktop.sendKey(key.key, true);
  desktop.sendKey(key.key, false);
  if (key.shift) desktop.sendVirtualKey(kShift, false);
}

// The map's key for the character, else a spare key lent to it.
std::optional<TypingKey> keyOrLoan(Desktop& desktop, char32_t character) {
  if (std::optional<TypingKey> key = desktop.keyFor(character)) return key;
  return desktop.borrowKeyFor(character);
}

// A character of 128..255: its own key when the map has one; else its
// accent's dead key and the base letter when the map has both; else a spare
// key lent to it; and when even that fails, the accent and a space.
void typeHighCharacter(Desktop& desktop, uint8_t character) {
  char32_t code = cp1252ToCodePoint(character);
  if (std::optional<TypingKey> key = desktop.keyFor(code)) return pressTypingKey(desktop, *key);
  DeadKeyPair pair = deadKeyPair(character);
  std::optional<TypingKey> dead;
  // An accent of '_' means deadKeyPair found no accented form, so no dead key is looked up.
  if (pair.accent != '_') dead = desktop.deadKeyFor(cp1252ToCodePoint(static_cast<uint8_t>(pair.accent)));
  std::optional<TypingKey> base = desktop.keyFor(cp1252ToCodePoint(static_cast<uint8_t>(pair.base)));
  if (dead && base) {
    pressTypingKey(desktop, *dead);
    return pressTypingKey(desktop, *base);
  }
  if (std::optional<TypingKey> loan = desktop.borrowKeyFor(code)) return pressTypingKey(desktop, *loan);
  // When no dead key exists, only the space is typed, and nothing at all if the map has no space
  // key either.
  if (dead) pressTypingKey(desktop, *dead);
  if (std::optional<TypingKey> space = desktop.keyFor(U' ')) pressTypingKey(desktop, *space);
}

}  // namespace

DeadKeyPair deadKeyPair(uint8_t character) {
  // Columns: grave, acute, circumflex, tilde, diaeresis; '_' where the
  // letter has no such form.
  struct Row {
    char base;
    const char* forms;  // Windows-1252 bytes of the five accented forms
  };
  static const Row kRows[] = {
      {'A', "\xC0\xC1\xC2\xC3\xC4"}, {'E', "\xC8\xC9\xCA_\xCB"}, {'I', "\xCC\xCD\xCE_\xCF"},
      {'O', "\xD2\xD3\xD4\xD5\xD6"}, {'U', "\xD9\xDA\xDB_\xDC"}, {'a', "\xE0\xE1\xE2\xE3\xE4"},
      {'e', "\xE8\xE9\xEA_\xEB"},    {'i', "\xEC\xED\xEE_\xEF"}, {'o', "\xF2\xF3\xF4\xF5\xF6"},
      {'u', "\xF9\xFA\xFB_\xFC"},    {'N', "___\xD1_"},           {'n', "___\xF1_"},
      {'Y', "_\xDD__\x9F"},          {'y', "_\xFD__\xFF"},
  };
  static const char kAccents[] = {'`', '\xB4', '^', '~', '\xA8'};
  // Placeholder cells are skipped so that the input '_' itself matches no row. A byte found in a
  // row's second column, for instance, returns the acute accent with that row's base letter.
  for (const Row& row : kRows)
    for (int column = 0; column < 5; ++column)
      if (row.forms[column] != '_' && static_cast<uint8_t>(row.forms[column]) == character)
        return {kAccents[column], row.base};
  return {'_', static_cast<char>(character)};
}

void pressWithModifiers(Runtime& rt, uint16_t keyCode) {
  Desktop& desktop = *rt.desktop;
  for (const Modifier& modifier : kModifiers)
    if (keyCode & modifier.bit) desktop.sendVirtualKey(modifier.virtualKey, true);
  keyStroke(desktop, keyCode & 0xFF);
  for (const Modifier& modifier : kModifiers)
    if (keyCode & modifier.bit) desktop.sendVirtualKey(modifier.virtualKey, false);
}

void pressKey(Runtime& rt, int virtualKey, bool ctrl, bool shift, bool alt, int pauseMs) {
  // The bits are added to the virtual key: 65 with ctrl gives 0x241, which pressWithModifiers
  // splits back into Ctrl and key 65.
  uint16_t keyCode = static_cast<uint16_t>(virtualKey + (shift ? kShiftBit : 0) + (ctrl ? kCtrlBit : 0) +
                                           (alt ? kAltBit : 0));
  pressWithModifiers(rt, keyCode);
  pause(rt, pauseMs);
}

void typeChar(Runtime& rt, uint8_t character, int pauseMs) {
  Desktop& desktop = *rt.desktop;
  if (character < 32) {
    // Control codes become Ctrl chords: 9 is sent as Ctrl with virtual key 73.
    pressKey(rt, character + 64, true, false, false, pauseMs);
  } else if (character < 128) {
    // A character with neither its own key nor a loan is dropped, yet the pause still follows.
    if (std::optional<TypingKey> key = keyOrLoan(desktop, character)) pressTypingKey(desktop, *key);
  } else {
    typeHighCharacter(desktop, character);
  }
  pause(rt, pauseMs);
}

void typeText(Runtime& rt, std::string_view text, int pauseMs) {
  for (char c : text) typeChar(rt, static_cast<uint8_t>(c), pauseMs);
}

void tapKey(Runtime& rt, uint8_t character) {
  if (character < 32 || character > 127) return typeChar(rt, character, 1);
  std::optional<TypingKey> key = keyOrLoan(*rt.desktop, character);
  if (!key) return;
  // Down and up are sent apart, with a 1 ms pause after each, and the key's shift flag is ignored.
  rt.desktop->sendKey(key->key, true);
  pause(rt, 1);
  rt.desktop->sendKey(key->key, false);
  pause(rt, 1);
}

}  // namespace tamiral
