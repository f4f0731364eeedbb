#include "console/key_text.h"

#include "console/talking_console.h"
#include "text/text.h"

namespace tamiral {

KeyPress readKeyPress(TalkingConsole& console, bool echo) {
  KeyPress key;
  key.byte = echo ? console.readKeyAndEcho() : console.readKey();
  key.modifiers = console.lastKeyModifiers();
  if (key.byte == 0) key.code = console.readKey();
  return key;
}

namespace {

// "#0#code" for an extended key, "#byte" for a control character. Built by
// appending: GCC 12 at -O3 warns wrongly (-Wrestrict) on "#" + string.
std::string numberedKeyText(const KeyPress& key) {
  std::string text = key.byte == 0 ? "#0#" : "#";
  text += decimal(key.byte == 0 ? key.code : key.byte);
  return text;
}

}  // namespace

std::string keyText(const KeyPress& key) {
  if (key.byte < 32) return numberedKeyText(key);
  return std::string(1, static_cast<char>(key.byte));
}

std::string keyTextWithModifiers(const KeyPress& key) {
  std::string text = {key.modifiers.shift ? '1' : '0', key.modifiers.ctrl ? '1' : '0',
                      key.modifiers.alt ? '1' : '0'};
  text += numberedKeyText(key);
  return text;
}

}  // namespace tamiral
