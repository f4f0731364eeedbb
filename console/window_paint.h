// What the console window's painting works out before it calls the window
// system: which cells a rectangle of pixels covers, the runs of one colour
// byte drawn with one text call each, and which cells already show what the
// model holds, so a redraw (or the rows moved by a fast scroll) skips them.
#pragma once

#include <array>
#include <cstdint>

#include "console/console_model.h"

namespace tamiral {

// Rows [firstRow, endRow) and columns [firstColumn, endColumn) of the grid.
struct CellArea {
  int firstRow = 0, endRow = 0, firstColumn = 0, endColumn = 0;
  bool operator==(const CellArea&) const = default;
};

// The cells a pixel rectangle [left, right) x [top, bottom) touches: the
// far edges rounded up, kept inside the grid.
CellArea cellsInPixels(int left, int top, int right, int bottom, int cellWidth, int cellHeight);

// Calls draw(left, right, colourByte) for each run of cells of equal colour
// byte in columns [left, right) of a row (0-based).
template <class Draw>
void forEachColourRun(const ConsoleModel& model, int row, int left, int right, Draw draw) {
  while (left < right) {
    uint8_t attr = model.screenAttrAt(left + 1, row + 1);
    int end = left + 1;
    while (end < right && model.screenAttrAt(end + 1, row + 1) == attr) ++end;
    draw(left, end, attr);
    left = end;
  }
}

class ShownGrid {
 public:
  ShownGrid() { forget(); }
  // Nothing on screen is known (the window was covered, a strip drawn).
  void forget() { shown_.fill(kUnknown); }
  void forgetRows(int first, int end);
  // The pixels moved up by `rows` rows; the rows uncovered below are unknown.
  void scroll(int rows);
  // The smallest span within `span` of the row holding every cell that does
  // not show the model's character and colour; empty when all do.
  RowSpan stale(const ConsoleModel& model, int row, RowSpan span) const;
  void drawn(const ConsoleModel& model, int row, int left, int right);

 private:
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;
  static uint32_t cell(const ConsoleModel& model, int row, int column) {
    return model.screenCharAt(column + 1, row + 1) | uint32_t{model.screenAttrAt(column + 1, row + 1)} << 8;
  }

  std::array<uint32_t, ConsoleModel::kColumns * ConsoleModel::kRows> shown_;
};

}  // namespace tamiral
