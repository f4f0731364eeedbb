// A desktop for automation tests: a keyboard map the test fills, windows it
// lists, and a log of every key, pointer and window action as text.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace tamiral {

class FakeAutomationDesktop : public Desktop {
 public:
  // Log lines: "vk+16" / "vk-16", "key+65" / "key-65", "numlock",
  // "move 10,20", "button+" / "button-", "close 3", "restore 3",
  // "maximize 3", "minimize 3", "borrow U+00E7".
  std::vector<std::string> log;
  std::map<char32_t, TypingKey> keys;
  std::map<char32_t, TypingKey> deadKeys;
  int spareKeys = 0;  // keys borrowKeyFor may still lend (from 200 up)
  std::vector<DesktopWindow> windows;
  std::optional<DesktopWindow> active;
  std::optional<WindowFrame> frame;
  std::optional<std::string> clipboard;

  // A US-like map: letters (Shift for capitals), digits, blank and the
  // ASCII signs, each its own key numbered by its lower-case character.
  void useAsciiKeyboard() {
    for (char32_t c = 0x20; c < 0x7F; ++c) {
      bool capital = c >= 'A' && c <= 'Z';
      keys[c] = {static_cast<uint32_t>(capital ? c + 0x20 : c), capital};
    }
  }

  void sendVirtualKey(int virtualKey, bool down) override {
    log.push_back((down ? "vk+" : "vk-") + std::to_string(virtualKey));
  }
  std::optional<TypingKey> keyFor(char32_t c) override { return find(keys, c); }
  std::optional<TypingKey> deadKeyFor(char32_t accent) override { return find(deadKeys, accent); }
  std::optional<TypingKey> borrowKeyFor(char32_t c) override {
    if (spareKeys == 0) return std::nullopt;
    char name[16];
    snprintf(name, sizeof name, "borrow U+%04X", static_cast<unsigned>(c));
    log.push_back(name);
    --spareKeys;
    keys[c] = {static_cast<uint32_t>(200 + spareKeys), false};
    return keys[c];
  }
  void sendKey(uint32_t key, bool down) override { log.push_back((down ? "key+" : "key-") + std::to_string(key)); }
  void flipNumLock() override { log.push_back("numlock"); }
  void movePointer(int x, int y) override { log.push_back("move " + std::to_string(x) + "," + std::to_string(y)); }
  void sendLeftButton(bool down) override { log.push_back(down ? "button+" : "button-"); }
  std::vector<DesktopWindow> topLevelWindows() override { return windows; }
  std::optional<DesktopWindow> activeWindow() override { return active; }
  std::optional<WindowFrame> activeWindowFrame() override { return frame; }
  void act(uint64_t window, WindowAction action) override {
    static const char* const kNames[] = {"close", "restore", "maximize", "minimize"};
    log.push_back(std::string(kNames[static_cast<int>(action)]) + " " + std::to_string(window));
  }
  std::optional<std::string> clipboardText() override { return clipboard; }
  void setClipboardText(std::string_view text) override { clipboard = std::string(text); }

 private:
  static std::optional<TypingKey> find(const std::map<char32_t, TypingKey>& map, char32_t c) {
    auto found = map.find(c);
    if (found == map.end()) return std::nullopt;
    return found->second;
  }
};

}  // namespace tamiral
