/*
 * Tests the painting helpers against a ConsoleModel writing to a RecordingFrontEnd. The cases
 * cover pixel-to-cell rounding, splitting a row into colour runs, and which cells ShownGrid
 * reports as stale after writes, a one-row scroll and forgetting rows.
 */
#include "console/window_paint.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "tests/support/recording_front_end.h"

namespace tamiral {
namespace {

TEST(WindowPaint, APixelRectangleCoversTheCellsItTouches) {
  struct Case {
    const char* name;
    int left, top, right, bottom;
    // Expected area in field order firstRow, endRow, firstColumn, endColumn; "only past the grid"
    // gives firstColumn 900 / 10 = 90 clamped to 80 and endColumn 80, an empty area, and "nothing"
    // gives columns 3 to 3.
    CellArea cells;
  };
  // Cells of 10 x 20 pixels.
  const std::vector<Case> cases = {
      {"whole grid", 0, 0, 800, 500, {0, 25, 0, 80}},
      {"one cell exactly", 10, 20, 20, 40, {1, 2, 1, 2}},
      {"edges inside cells round outwards", 15, 25, 16, 26, {1, 2, 1, 2}},
      {"a maximized window's area past the grid", 0, 0, 1920, 1080, {0, 25, 0, 80}},
      {"only past the grid", 900, 600, 1000, 700, {25, 25, 80, 80}},
      {"nothing", 30, 40, 30, 40, {2, 2, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case uses cells 10 pixels wide and 20 high.
    EXPECT_EQ(cellsInPixels(c.left, c.top, c.right, c.bottom, 10, 20), c.cells);
  }
}

class ModelFixture : public ::testing::Test {
 protected:
  void write(uint8_t attr, std::string_view text) {
    model.setTextAttr(attr);
    model.writeBuffer(text);
  }
  using Run = std::tuple<int, int, int>;
  std::vector<Run> runs(int row, int left, int right) {
    std::vector<Run> found;
    // Each run is recorded as (left, right, colour byte) so whole sequences compare at once.
    forEachColourRun(model, row, left, right, [&](int l, int r, uint8_t attr) { found.emplace_back(l, r, attr); });
    return found;
  }

  RecordingFrontEnd frontEnd;
  ConsoleModel model{VideoSettings{}, frontEnd};
};

using WindowPaintRuns = ModelFixture;

TEST_F(WindowPaintRuns, ARowSegmentIsCutWhereTheColourByteChanges) {
  write(0x1E, "ab");
  write(0x1E, "c");
  write(0x4F, "d");
  write(0x0F, "e");
  // Writes with the same byte join into one run, and per this expectation the cells after "e"
  // carry 0x0F as well, so the last run reaches column 80.
  EXPECT_EQ(runs(0, 0, 80), (std::vector<Run>{{0, 3, 0x1E}, {3, 4, 0x4F}, {4, 80, 0x0F}}));
  // Only the segment asked for, cut at its own ends.
  EXPECT_EQ(runs(0, 2, 4), (std::vector<Run>{{2, 3, 0x1E}, {3, 4, 0x4F}}));
  // An empty segment draws nothing.
  EXPECT_EQ(runs(0, 5, 5), (std::vector<Run>{}));
  EXPECT_EQ(runs(1, 79, 80), (std::vector<Run>{{79, 80, 0x0F}}));
}

using ShownGridTest = ModelFixture;

TEST_F(ShownGridTest, OnlyCellsThatShowSomethingElseAreRedrawn) {
  ShownGrid shown;
  // A fresh grid is all unknown, so the whole row is stale.
  EXPECT_EQ(shown.stale(model, 0, {0, 80}), (RowSpan{0, 80}));  // nothing known yet
  for (int row = 0; row < 25; ++row) shown.drawn(model, row, 0, 80);
  EXPECT_TRUE(shown.stale(model, 0, {0, 80}).empty());

  model.gotoXY(5, 1);
  write(0x0F, "x");
  model.gotoXY(9, 1);
  write(0x0F, "y");
  // gotoXY is 1-based: (5, 1) is column 4 of row 0 and (9, 1) column 8, so the span runs 4 to 9
  // and includes the unchanged cells between them.
  EXPECT_EQ(shown.stale(model, 0, {0, 80}), (RowSpan{4, 9}));
  // A colour change alone counts.
  model.gotoXY(1, 2);
  write(0x1F, " ");
  // A space over a space differs only in colour byte, and that is enough to make column 0 stale.
  EXPECT_EQ(shown.stale(model, 1, {0, 80}), (RowSpan{0, 1}));
}

TEST_F(ShownGridTest, AFastScrollKeepsWhatMovedUpWithThePixels) {
  ShownGrid shown;
  write(0x0F, "one\r\ntwo");
  for (int row = 0; row < 25; ++row) shown.drawn(model, row, 0, 80);
  model.gotoXY(1, 25);
  write(0x0F, "last\r\n");  // the grid moves up a row
  shown.scroll(1);
  // "two" moved up with the pixels; "last" was never drawn; the new bottom
  // row is unknown.
  EXPECT_TRUE(shown.stale(model, 0, {0, 80}).empty());
  // Row 23 holds what was drawn on row 24 before the scroll, a blank row, while the model now
  // shows "last" there, so only its four columns are stale.
  EXPECT_EQ(shown.stale(model, 23, {0, 80}), (RowSpan{0, 4}));
  EXPECT_EQ(shown.stale(model, 24, {0, 80}), (RowSpan{0, 80}));

  shown.forgetRows(0, 2);
  // forgetRows(0, 2) clears rows 0 and 1 only; row 2 keeps its record.
  EXPECT_EQ(shown.stale(model, 1, {0, 80}), (RowSpan{0, 80}));
  EXPECT_TRUE(shown.stale(model, 2, {0, 80}).empty());
}

}  // namespace
}  // namespace tamiral
