// Keeps a Braille display in step with the console: the cursor row is shown
// on it whenever that row or the cursor's row changes, and the display's
// keys (line up and down, routing, named keys, typed dots) become keys of
// the console's key buffer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/braille.h"
#include "console/key_buffer.h"
#include "platform/braille_display.h"

namespace tamiral {

// The console key for a key of the display. A routing key is a click on
// its cell, which the console takes as Enter, as a mouse click.
std::optional<braille::Key> consoleKeyOf(const BrailleInput& input);

class BrailleMirror {
 public:
  explicit BrailleMirror(std::unique_ptr<BrailleDisplay> display) : display_(std::move(display)) {}

  // Sent only when it differs from what the display shows.
  void showRow(std::string_view row);
  // Queues the keys that wait on the display.
  void takeKeys(KeyBuffer& keys);
  // -1 once the display has gone.
  int descriptor() { return display_->keyDescriptor(); }

 private:
  std::unique_ptr<BrailleDisplay> display_;
  std::optional<std::string> shown_;
};

}  // namespace tamiral
