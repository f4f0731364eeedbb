// The graphical desktop as automation sees it: synthetic keys and pointer,
// the top-level windows of other programs, and the system clipboard. Texts
// are UTF-8. Without a desktop (NoDesktop) there is no window, typing and
// clicking go nowhere, and the clipboard is empty.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamiral {

// A key of the keyboard map that types a character, and whether Shift must
// be held for it. The key is the platform's own number for it.
struct TypingKey {
  uint32_t key = 0;
  bool shift = false;
  bool operator==(const TypingKey&) const = default;
};

struct DesktopWindow {
  uint64_t id = 0;
  std::string title;
};

// The outer top-left corner of a window's frame and the width of the frame's
// left border, in screen pixels.
struct WindowFrame {
  int left = 0, top = 0, borderWidth = 0;
};

enum class WindowAction { kClose, kRestore, kMaximize, kMinimize };

class Desktop {
 public:
  virtual ~Desktop() = default;

  // Keys named by their Windows virtual-key code; codes without a key on
  // this desktop are not sent.
  virtual void sendVirtualKey(int virtualKey, bool down) = 0;
  // The key of the current keyboard map for a character (Unicode).
  virtual std::optional<TypingKey> keyFor(char32_t character) = 0;
  // The map's dead key for an accent ("`", "´", "^", "~", "¨"), if it has one.
  virtual std::optional<TypingKey> deadKeyFor(char32_t accent) = 0;
  // A spare key of the map given the character for as long as it is needed.
  virtual std::optional<TypingKey> borrowKeyFor(char32_t character) = 0;
  virtual void sendKey(uint32_t key, bool down) = 0;
  // Flips the NumLock state without a key event.
  virtual void flipNumLock() = 0;

  virtual void movePointer(int x, int y) = 0;
  virtual void sendLeftButton(bool down) = 0;

  // Top-level windows with a title, topmost first: visible or minimised.
  virtual std::vector<DesktopWindow> topLevelWindows() = 0;
  // The window that has the keyboard focus, the foreground window.
  virtual std::optional<DesktopWindow> activeWindow() = 0;
  virtual std::optional<WindowFrame> activeWindowFrame() = 0;
  virtual void act(uint64_t window, WindowAction action) = 0;

  // The clipboard's text; nothing when no program offers text.
  virtual std::optional<std::string> clipboardText() = 0;
  // The text stays on the clipboard after this program ends, until another
  // program puts something there.
  virtual void setClipboardText(std::string_view text) = 0;
};

class NoDesktop : public Desktop {
 public:
  void sendVirtualKey(int, bool) override {}
  std::optional<TypingKey> keyFor(char32_t) override { return std::nullopt; }
  std::optional<TypingKey> deadKeyFor(char32_t) override { return std::nullopt; }
  std::optional<TypingKey> borrowKeyFor(char32_t) override { return std::nullopt; }
  void sendKey(uint32_t, bool) override {}
  void flipNumLock() override {}
  void movePointer(int, int) override {}
  void sendLeftButton(bool) override {}
  std::vector<DesktopWindow> topLevelWindows() override { return {}; }
  std::optional<DesktopWindow> activeWindow() override { return std::nullopt; }
  std::optional<WindowFrame> activeWindowFrame() override { return std::nullopt; }
  void act(uint64_t, WindowAction) override {}
  std::optional<std::string> clipboardText() override { return std::nullopt; }
  void setClipboardText(std::string_view) override {}
};

// The X display named by DISPLAY; a NoDesktop when it is unset or cannot be
// opened, saying nothing.
std::unique_ptr<Desktop> makeSystemDesktop();

}  // namespace tamiral
