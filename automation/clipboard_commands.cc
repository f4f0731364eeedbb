/*
 * Copies text between script variables and the clipboard, converting between the script's
 * Windows-1252 and the desktop's UTF-8. putOnClipboard writes to both the console and the desktop.
 * clipboardText prefers the desktop's text whenever the desktop returns one.
 */
#include "automation/clipboard_commands.h"

#include <optional>

#include "console/talking_console.h"
#include "engine/readers.h"
#include "text/cp1252.h"
#include "text/text.h"

namespace tamiral {

namespace {

constexpr size_t kTransferCapacity = 1024;

}  // namespace

std::string clipboardText(Runtime& rt, size_t capacity) {
  std::optional<std::string> desktopText = rt.desktop->clipboardText();
  std::string text = desktopText ? utf8ToCp1252(*desktopText) : rt.console.pasteFromClipboard();
  text = text.substr(0, text.find('\0'));
  // A capacity of 0 means no limit; a capacity of 1024 keeps at most 1023 characters.
  if (capacity > 0 && text.size() > capacity - 1) text.resize(capacity - 1);
  return text;
}

// The text ends at its first zero byte, as a clipboard text does.
void putOnClipboard(Runtime& rt, std::string_view text) {
  text = text.substr(0, text.find('\0'));
  rt.console.copyToClipboard(text);
  rt.desktop->setClipboardText(cp1252ToUtf8(text));
}

bool cmdTransfere(Runtime& rt, std::string_view args) {
  bool toClipboard = startsWithKeyword(args, "DE ");
  if (!toClipboard && !startsWithKeyword(args, "PARA ")) return false;
  // 3 and 5 are the lengths of "DE " and "PARA "; the rest must be exactly one variable.
  args = trimBlanks(args.substr(toClipboard ? 3 : 5));
  std::optional<VarSlot> slot = takeVariable(rt.vars, args);
  if (!slot || !trimBlanks(args).empty()) return false;
  if (toClipboard) {
    std::string_view text = rt.vars.get(*slot);
    putOnClipboard(rt, text.substr(0, kTransferCapacity));
  } else {
    rt.vars.set(*slot, clipboardText(rt, kTransferCapacity));
  }
  return true;
}

}  // namespace tamiral
