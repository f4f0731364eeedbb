/*
 * Turns pixel rectangles into cell ranges and keeps a per-cell record of what the window last
 * showed, so painting can skip cells that already match the model. ShownGrid stores each cell as
 * the model's character ORed with its colour byte shifted up eight bits, or an all-ones marker
 * when unknown. drawn records cells, stale compares them, and scroll and forgetRows shift or clear
 * the record to follow what happened to the pixels.
 */
#include "console/window_paint.h"

#include <algorithm>

namespace tamiral {

namespace {
constexpr int kColumns = ConsoleModel::kColumns, kRows = ConsoleModel::kRows;

// Ceiling division for a non-negative value and positive step: roundUpDiv(26, 20) is (26 + 19) /
// 20 = 2.
int roundUpDiv(int value, int step) { return (value + step - 1) / step; }
}  // namespace

CellArea cellsInPixels(int left, int top, int right, int bottom, int cellWidth, int cellHeight) {
  // Sizes below 1 become 1, so the divisions below never divide by zero.
  cellWidth = std::max(cellWidth, 1);
  cellHeight = std::max(cellHeight, 1);
  CellArea area;
  area.firstRow = std::clamp(top / cellHeight, 0, kRows);
  // The end is clamped to at least firstRow, so the area is never negative; a negative bottom
  // counts as 0. With top 25, bottom 26 and height 20: firstRow 25 / 20 = 1, endRow 2.
  area.endRow = std::clamp(roundUpDiv(std::max(bottom, 0), cellHeight), area.firstRow, kRows);
  area.firstColumn = std::clamp(left / cellWidth, 0, kColumns);
  area.endColumn = std::clamp(roundUpDiv(std::max(right, 0), cellWidth), area.firstColumn, kColumns);
  return area;
}

void ShownGrid::forgetRows(int first, int end) {
  first = std::clamp(first, 0, kRows);
  end = std::clamp(end, first, kRows);
  // Whole rows are cleared: row r covers cells r * kColumns up to (r + 1) * kColumns.
  std::fill(shown_.begin() + first * kColumns, shown_.begin() + end * kColumns, kUnknown);
}

void ShownGrid::scroll(int rows) {
  rows = std::clamp(rows, 0, kRows);
  // Row `rows` onwards moves to the front, so with rows 1, row 1's record becomes row 0's; a count
  // of kRows or more clears everything.
  std::move(shown_.begin() + rows * kColumns, shown_.end(), shown_.begin());
  forgetRows(kRows - rows, kRows);
}

RowSpan ShownGrid::stale(const ConsoleModel& model, int row, RowSpan span) const {
  const uint32_t* shown = shown_.data() + row * kColumns;
  while (span.left < span.right && shown[span.left] == cell(model, row, span.left)) ++span.left;
  while (span.right > span.left && shown[span.right - 1] == cell(model, row, span.right - 1)) --span.right;
  return span;
}

void ShownGrid::drawn(const ConsoleModel& model, int row, int left, int right) {
  // Nothing is clamped here, so row and columns must lie inside the grid.
  for (int column = left; column < right; ++column) shown_[row * kColumns + column] = cell(model, row, column);
}

}  // namespace tamiral
