// The desktop's accessibility service as automation sees it: events when
// the foreground window or the keyboard focus changes, and the properties of
// the object an event names or of the object at a screen point. Texts are
// UTF-8.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tamiral {

struct AccessibleProperties {
  // The role as the accessibility events of the original platform number
  // it (0 for none) and its name in Portuguese.
  uint32_t roleCode = 0;
  std::string roleText;
  std::string name;
  std::string value;
  bool checked = false;
  bool unavailable = false;
  int left = 0, top = 0, width = 0, height = 0;
};

enum class AccessibleEventKind { kForeground, kFocus };

class Accessibility {
 public:
  virtual ~Accessibility() = default;
  // Each event reports its kind and a number naming its object; the service
  // keeps the objects of its most recent events (at least 100).
  using EventCallback = std::function<void(AccessibleEventKind, uint32_t object)>;
  virtual void startEvents(EventCallback onEvent) = 0;
  virtual void stopEvents() = 0;
  // Delivers what the service has sent; events arrive only from here.
  virtual void serve() = 0;
  virtual std::optional<AccessibleProperties> eventObject(uint32_t object) = 0;
  virtual std::optional<AccessibleProperties> objectAt(int x, int y) = 0;
  // The text of the object with the keyboard focus: its text when it holds
  // one, else its name; nothing when no object has the focus.
  virtual std::optional<std::string> focusedText() = 0;
};

class NoAccessibility : public Accessibility {
 public:
  void startEvents(EventCallback) override {}
  void stopEvents() override {}
  void serve() override {}
  std::optional<AccessibleProperties> eventObject(uint32_t) override { return std::nullopt; }
  std::optional<AccessibleProperties> objectAt(int, int) override { return std::nullopt; }
  std::optional<std::string> focusedText() override { return std::nullopt; }
};

// AT-SPI when a display exists (DISPLAY set); otherwise NoAccessibility.
// The service is reached on first use, not here.
std::unique_ptr<Accessibility> makeSystemAccessibility();

}  // namespace tamiral
