/*
 * Implements CLICA. It reads an optional DUPLO or NULO, then an optional TELA, then x and y, with
 * an optional comma between them. Without TELA, and when there is an active window, the point is
 * relative to that window's frame; otherwise it is relative to the screen. The pointer then moves
 * and the left button is clicked twice, once or not at all. Leftover text after y makes the
 * command return false, after the move and clicks have been sent.
 */
#include "automation/pointer_commands.h"

#include <optional>
#include <string>

#include "engine/readers.h"
#include "text/text.h"

namespace tamiral {

namespace {

enum class Click { kSingle, kDouble, kMoveOnly };

// Points inside a window count from just inside its frame's left border
// and 4 pixels below its top edge.
constexpr int kBelowTopEdge = 4;

bool takeKeyword(std::string_view& text, std::string_view keyword) {
  if (!startsWithKeyword(text, keyword)) return false;
  text = trimBlanks(text.substr(keyword.size()));
  return true;
}

std::optional<int32_t> takeNumber(Runtime& rt, std::string_view& text) {
  std::optional<std::string> value = takeValue(rt.vars, text);
  if (!value) return std::nullopt;
  return toInt(*value);
}

void clickOnce(Desktop& desktop) {
  desktop.sendLeftButton(true);
  desktop.sendLeftButton(false);
}

}  // namespace

bool cmdClica(Runtime& rt, std::string_view args) {
  args = trimBlanks(args);
  // DUPLO is tested first, and at most one of the two words is consumed.
  Click click = takeKeyword(args, "DUPLO") ? Click::kDouble : takeKeyword(args, "NULO") ? Click::kMoveOnly : Click::kSingle;
  int originX = 0, originY = 0;
  // The origin stays 0, 0 with TELA or without an active window.
  if (!takeKeyword(args, "TELA")) {
    if (std::optional<WindowFrame> frame = rt.desktop->activeWindowFrame()) {
      // A frame at left 100 with border 4 and top 50 gives origin (104, 54), so "CLICA 10 20"
      // moves to (114, 74).
      originX = frame->left + frame->borderWidth;
      originY = frame->top + kBelowTopEdge;
    }
  }
  std::optional<int32_t> x = takeNumber(rt, args);
  if (!x) return false;
  args = trimBlanks(args);
  // A comma between x and y is skipped when present.
  if (args.starts_with(',')) args = trimBlanks(args.substr(1));
  std::optional<int32_t> y = takeNumber(rt, args);
  if (!y) return false;
  Desktop& desktop = *rt.desktop;
  desktop.movePointer(originX + *x, originY + *y);
  if (click != Click::kMoveOnly) clickOnce(desktop);
  // A double click is two full press-and-release pairs in a row.
  if (click == Click::kDouble) clickOnce(desktop);
  return args.empty();
}

}  // namespace tamiral
