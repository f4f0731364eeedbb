/*
 * Turns the DIGITA and ACIONA script commands into keystrokes. DIGITA reads one value, types it,
 * and then presses Enter unless takeTrailingMark found its mark. ACIONA taps a one-character value
 * as that character's code. A longer value is upper-cased and stripped of "CTRL+", "SHIFT+" and
 * "ALT+" in that fixed order. What is left is resolved as a key name, a "#" number or a lone
 * character.
 */
#include "automation/keyboard_commands.h"

#include <optional>
#include <string>

#include "automation/key_input.h"
#include "engine/readers.h"
#include "text/text.h"

namespace tamiral {

namespace {

// Milliseconds handed to every typing and key-press call below.
constexpr int kTypingPauseMs = 100;
constexpr int kEnter = 13;

struct KeyName {
  std::string_view name;
  int virtualKey;
};

// Several names share one code (ESC and ESCAPE, DEL and DELETE, PAGEDN and NEXT). Names are
// compared exactly, so the caller must upper-case first.
constexpr KeyName kKeyNames[] = {
    {"UP", 38},       {"DOWN", 40},     {"LEFT", 37},  {"RIGHT", 39},    {"ESCAPE", 27},   {"ESC", 27},
    {"ENTER", 13},    {"RETURN", 13},   {"BACKSPACE", 8}, {"TAB", 9},    {"INS", 45},      {"HOME", 36},
    {"DEL", 46},      {"DELETE", 46},   {"END", 35},   {"PAGEUP", 33},   {"PRIOR", 33},    {"PAGEDN", 34},
    {"NEXT", 34},     {"SNAPSHOT", 44},
};

std::optional<int> namedKey(std::string_view name) {
  for (const KeyName& key : kKeyNames)
    if (key.name == name) return key.virtualKey;
  static constexpr std::string_view kFunctionKeys[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                      "F7", "F8", "F9", "F10", "F11", "F12"};
  // F1 gives 112 and F12 gives 123. Any other "F" name, such as F13, falls through to nullopt.
  for (int i = 0; i < 12; ++i)
    if (name == kFunctionKeys[i]) return 112 + i;
  return std::nullopt;
}

// Consumes the prefix only when it is present. Chained calls therefore accept the modifiers only
// in their fixed order.
bool takePrefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// A key name, "#" and a virtual-key number, or one character standing for
// its own code.
std::optional<int> keyOfName(std::string_view rest) {
  // The caller has already rejected an empty rest, so rest[0] below is valid.
  if (std::optional<int> named = namedKey(rest)) return named;
  char first = rest[0];
  rest.remove_prefix(1);
  // "#65" parses "65" with toInt and gives 65.
  if (first == '#') return toInt(rest);
  if (!rest.empty()) return std::nullopt;
  // A single leftover character stands for its byte value, so "A" gives 65. The uint8_t cast keeps
  // bytes above 127 from turning negative.
  return static_cast<uint8_t>(first);
}

}  // namespace

bool cmdDigita(Runtime& rt, std::string_view args) {
  // Runs before takeValue so that the mark is not read as part of the text.
  bool withoutEnter = takeTrailingMark(args);
  std::optional<std::string> text = takeValue(rt.vars, args);
  // Anything after the value fails the command before a key is sent.
  if (!text || !args.empty()) return false;
  typeText(rt, *text, kTypingPauseMs);
  if (!withoutEnter) pressKey(rt, kEnter, false, false, false, kTypingPauseMs);
  return true;
}

bool cmdAciona(Runtime& rt, std::string_view args) {
  std::optional<std::string> value = takeValue(rt.vars, args);
  if (!value || value->empty() || !args.empty()) return false;
  // A one-character value is tapped before upper-casing, so "a" is sent as 97, not 65.
  if (value->size() == 1) {
    tapKey(rt, static_cast<uint8_t>((*value)[0]));
    return true;
  }
  std::string upper = upperPt(*value);
  std::string_view rest = upper;
  // "SHIFT+CTRL+X" loses only "SHIFT+", because the Ctrl test has already run. The rest "CTRL+X"
  // is not a key name and is longer than one character, so the command fails.
  bool ctrl = takePrefix(rest, "CTRL+");
  bool shift = takePrefix(rest, "SHIFT+");
  bool alt = takePrefix(rest, "ALT+");
  // "CTRL+" alone leaves nothing to press.
  if (rest.empty()) return false;
  std::optional<int> key = keyOfName(rest);
  if (!key) return false;
  pressKey(rt, *key, ctrl, shift, alt, kTypingPauseMs);
  return true;
}

}  // namespace tamiral
