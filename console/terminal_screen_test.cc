/*
 * Drives a ConsoleModel through TerminalScreen::update, feeds each batch of bytes to a
 * TerminalReplay terminal and checks the replay cell by cell against the model, so a byte or
 * cursor mistake shows up as a wrong cell. The fixture's use() rebuilds model, screen and replay
 * together so their sizes agree, and show() must follow every model change because update takes
 * the model's change record. Separate tests cover the title and clipboard bytes, traits chosen
 * from the environment, and reading the terminal's graphics answers.
 */
#include "console/terminal_screen.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/recording_front_end.h"
#include "tests/support/terminal_replay.h"

namespace tamiral {
namespace {

// Defaults match the 80 by 25 grid; double-size lines stay off unless a test sets them.
TerminalTraits trueColourTerminal(int columns = 80, int rows = 25) {
  TerminalTraits traits;
  traits.trueColour = true;
  traits.size = {columns, rows};
  return traits;
}

// What a cell of the model should look like: its character in Unicode, its
// colours through the colour map and the palette.
char32_t shownCode(uint8_t byte) {
  // Control bytes, Delete and the five bytes Windows-1252 leaves undefined are expected as '?', as
  // the screen writes them.
  static constexpr uint8_t kUndefined[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
  if (byte < 0x20 || byte == 0x7F || std::find(std::begin(kUndefined), std::end(kUndefined), byte) != std::end(kUndefined))
    return U'?';
  return cp1252ToCodePoint(byte);
}

// The true flag marks a 24-bit colour packed as red, green, blue from high byte to low, the form
// the replay reports.
TerminalReplay::Colour rgbColour(Rgb rgb) { return {true, rgb.red << 16 | rgb.green << 8 | rgb.blue}; }

class TerminalScreenTest : public ::testing::Test {
 protected:
  // The replay starts blank at the traits' size, so the first show must send the whole grid for
  // the comparison to pass.
  void use(TerminalTraits traits, VideoSettings video = {}) {
    model = std::make_unique<ConsoleModel>(video, frontEnd);
    screen = TerminalScreen(traits);
    replay = TerminalReplay(traits.size.columns, traits.size.rows);
  }
  // Sends the update to the replay terminal; returns the bytes sent.
  std::string show() {
    // update hands back and empties its pending bytes, so feeding each batch once keeps the replay
    // in step.
    std::string bytes = screen.update(*model);
    replay.feed(bytes);
    return bytes;
  }
  // Every cell the terminal can show matches the model (24-bit colours).
  void expectTerminalShowsTheModel() {
    // An empty error list is checked first, so a sequence the replay rejected is reported before
    // any cell mismatch.
    EXPECT_EQ(replay.errors, std::vector<std::string>{});
    const ColourMap& map = model->video().colourMap;
    // Only cells both the terminal and the grid have are compared: a 60 by 20 terminal checks 60
    // by 20, a 100 by 40 one checks 80 by 25.
    int rows = std::min(replay.rows, 25), columns = std::min(replay.columns, 80);
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        const TerminalReplay::Cell& cell = replay.at(row, column);
        uint8_t attr = model->screenAttrAt(column + 1, row + 1);
        SCOPED_TRACE(testing::Message() << "row " << row + 1 << ", column " << column + 1);
        ASSERT_EQ(cell.code, shownCode(model->screenCharAt(column + 1, row + 1)));
        // Colours are compared as 24-bit ones, so this check only fits true-colour traits.
        ASSERT_EQ(cell.text, rgbColour(map.colour(attr & 15)));
        ASSERT_EQ(cell.background, rgbColour(map.colour(attr >> 4)));
      }
    }
  }
  // Each row gets its own letter and colour (row 1 is 'B' in colour 1, row 25 is 'Z' in colour 9),
  // and the closing show makes later updates carry only later changes.
  void fillScreen() {
    for (int row = 1; row <= 25; ++row) {
      model->gotoXY(1, row);
      model->setTextColor(row % 16);
      model->writeBuffer(std::string(80, static_cast<char>('A' + row % 26)));
    }
    show();
  }

  RecordingFrontEnd frontEnd;
  std::unique_ptr<ConsoleModel> model = std::make_unique<ConsoleModel>(VideoSettings{}, frontEnd);
  TerminalScreen screen{trueColourTerminal()};
  TerminalReplay replay;
};

TEST_F(TerminalScreenTest, TheTerminalShowsWhatTheModelHoldsAfterEveryUpdate) {
  using Step = std::function<void(ConsoleModel&)>;
  auto write = [](std::string text) { return [text](ConsoleModel& m) { m.writeBuffer(text); }; };
  std::string manyLines;
  for (int i = 1; i <= 40; ++i) manyLines += "linha " + std::to_string(i) + "\r\n";
  struct Case {
    std::string_view name;
    TerminalTraits traits;
    std::vector<Step> steps;
  } cases[] = {
      {"text and colours",
       trueColourTerminal(),
       {write("abc"), [](ConsoleModel& m) { m.setTextColor(14); m.setTextBackground(1); },
        write("def\r\n\x80\xe7\xe3 \x81\x7f"), write("\r\nmore")}},
      {"rubbing out and clearing to the end of the row",
       trueColourTerminal(),
       {write("abcdefghij"), [](ConsoleModel& m) { m.gotoXY(3, 1); m.setTextBackground(4); m.clearEndOfLine(); },
        write("x\b")}},
      {"changes far apart on one row",
       trueColourTerminal(),
       {write(std::string(80, '.')),
        [](ConsoleModel& m) {
          // Columns 1 and 4 lie within the rewritten-gap limit, so they go out in one run with the
          // unchanged cells between; 40 needs a move, and 80 is the last column where the cursor
          // stops.
          m.gotoXY(1, 1); m.writeBuffer("a");
          m.gotoXY(4, 1); m.writeBuffer("b");
          m.gotoXY(40, 1); m.writeBuffer("c");
          m.gotoXY(80, 1); m.writeBuffer("d");
        }}},
      {"writing the last cell and wrapping", trueColourTerminal(),
       {[](ConsoleModel& m) { m.gotoXY(78, 3); }, write("abcd")}},
      {"scrolling a line at a time", trueColourTerminal(),
       {write(manyLines.substr(0, 200)), write("x\r\n"), write("y\r\n"), write("z\r\nw")}},
      {"scrolling several lines in one update", trueColourTerminal(),
       {write(manyLines.substr(0, 300)), write("a\r\nb\r\nc\r\n")}},
      {"scrolling past the whole screen", trueColourTerminal(), {write(manyLines)}},
      {"clearing the screen", trueColourTerminal(),
       {write(manyLines), [](ConsoleModel& m) { m.setTextBackground(2); m.clearScreen(); }, write("ok")}},
      {"a terminal larger than the grid", trueColourTerminal(100, 40), {write(manyLines), write("fim")}},
      {"a terminal smaller than the grid", trueColourTerminal(60, 20),
       {write(manyLines), write(std::string(70, 'x'))}},
  };
  // Each case starts from a fresh model, screen and replay, and the first show sends the initial
  // clear and full grid.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    use(c.traits);
    show();
    for (const Step& step : c.steps) {
      step(*model);
      show();
      expectTerminalShowsTheModel();
    }
  }
}

TEST_F(TerminalScreenTest, OnlyChangedCellsAreSent) {
  fillScreen();
  model->gotoXY(10, 5);
  // This update only moves the cursor, so the next one holds nothing but the written cell.
  std::string bytes = show();
  model->writeBuffer("x");
  bytes = show();
  // One cursor move, at most one colour sequence and the character fit well under 40 bytes; a
  // repaint would not.
  EXPECT_LT(bytes.size(), 40u) << bytes;
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 'x'), 1);
  // The cursor is already where drawRow left it after the 'x', so not even a move is sent.
  EXPECT_EQ(show(), "");  // nothing changed since
  expectTerminalShowsTheModel();
}

TEST_F(TerminalScreenTest, AScrollUsesTheTerminalsScrollInsteadOfARepaint) {
  fillScreen();
  // The newline on the last row scrolls the grid by one; with the scroll region set by the first
  // update this becomes CSI S, and the 400-byte bound rules out repainting all 2000 cells.
  model->gotoXY(1, 25);
  model->writeBuffer("\r\nnova");
  std::string bytes = show();
  EXPECT_NE(bytes.find("\x1b[S"), std::string::npos);
  EXPECT_LT(bytes.size(), 400u);
  expectTerminalShowsTheModel();
}

// Default traits have no true colour, so each colour goes through the colour map and then the role
// table to a standard index.
TEST_F(TerminalScreenTest, SixteenColourTerminalsGetTheStandardColourPlayingEachPart) {
  // Standard colours: 0 black, 1 red, 2 green, 3 yellow, 4 blue, ..., +8 bright.
  struct Case {
    std::string_view name;
    std::string_view tabCores;
    int text, background;
    int shownText, shownBackground;
  } cases[] = {
      {"white on black", "", 15, 0, 15, 0},
      {"brown is yellow, not black", "", 6, 0, 3, 0},
      {"dark grey is bright black, blue is blue", "", 8, 1, 8, 4},
      {"light red on yellow", "", 12, 14, 9, 11},
      {"the colour map first", "15, 0", 0, 1, 15, 0},
      {"a mapped value above 15 is black", "20", 0, 7, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoSettings video;
    // "15, 0" maps index 0 to 15 and 1 to 0, as the fifth case shows; "20" maps index 0 past 15,
    // which falls back to black.
    video.colourMap.apply(c.tabCores);
    use(TerminalTraits{}, video);
    show();
    model->setTextColor(c.text);
    model->setTextBackground(c.background);
    model->writeBuffer("a");
    show();
    // A false flag means a standard colour index, 0 to 15.
    EXPECT_EQ(replay.at(0, 0).text, (TerminalReplay::Colour{false, c.shownText}));
    EXPECT_EQ(replay.at(0, 0).background, (TerminalReplay::Colour{false, c.shownBackground}));
    EXPECT_EQ(replay.errors, std::vector<std::string>{});
  }
}

TEST_F(TerminalScreenTest, TwentyFourBitColoursComeFromThePaletteThroughTheColourMap) {
  VideoSettings video;
  // Background 0 is mapped to 15, so it comes out as white from the palette, while unmapped text
  // colour 5 keeps its palette entry; both go in one SGR sequence right before the character.
  video.colourMap.apply("15, 0");
  use(trueColourTerminal(), video);
  model->setTextColor(5);
  model->setTextBackground(0);
  model->writeBuffer("m");
  std::string bytes = show();
  EXPECT_NE(bytes.find("\x1b[38;2;142;0;142;48;2;255;255;255mm"), std::string::npos) << bytes;
}

TEST_F(TerminalScreenTest, TheCaretShowsAtTheCursorOnlyWhileWanted) {
  show();
  model->writeBuffer("abc\r\nde");
  show();
  EXPECT_FALSE(replay.cursorVisible);
  // Rows and columns are counted from 0: "abc", a new line, then "de" leave the cursor on row 1,
  // column 2.
  EXPECT_EQ(replay.cursorRow, 1);
  EXPECT_EQ(replay.cursorColumn, 2);
  screen.setCaretShown(true);
  show();
  EXPECT_TRUE(replay.cursorVisible);
  // Writing at column 80 leaves the model's cursor past the last column; placeCursor clamps it to
  // column 79 of row 24.
  model->gotoXY(80, 25);
  model->writeBuffer("z");  // the cursor rests past the last column
  show();
  EXPECT_EQ(replay.cursorRow, 24);
  EXPECT_EQ(replay.cursorColumn, 79);
  screen.setCaretShown(false);
  show();
  EXPECT_FALSE(replay.cursorVisible);
}

TEST(TerminalBytesTest, TitlesAreUtf8WithoutControlCharacters) {
  // Windows-1252 bytes come out as their UTF-8 forms, the trailing BEL and Esc are dropped, and
  // the only BEL left ends the sequence; the clipboard text is converted to UTF-8 before Base64.
  EXPECT_EQ(terminalTitleBytes("Cl\xe1udio \x80 teste\x07\x1b"), "\x1b]2;Cl\xc3\xa1udio \xe2\x82\xac teste\a");
  EXPECT_EQ(terminalClipboardBytes("\xe7"), "\x1b]52;c;w6c=\a");
}

// The environment fields are terminal name, COLORTERM, inside tmux and inside screen; tmux alone
// gives true colour, and double size needs an xterm name outside both multiplexers.
TEST(TerminalBytesTest, TraitsFollowTheEnvironment) {
  struct Case {
    TerminalEnvironment environment;
    bool trueColour, doubleSize;
  } cases[] = {
      {{"xterm-256color", "truecolor", false, false}, true, true},
      {{"xterm", "24bit", false, false}, true, true},
      {{"xterm", "", false, false}, false, true},
      {{"tmux-256color", "", true, false}, true, false},
      {{"screen", "", false, true}, false, false},
      {{"linux", "", false, false}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment.term + " " + c.environment.colorTerm);
    TerminalTraits traits = terminalTraits(c.environment, {80, 25});
    EXPECT_EQ(traits.trueColour, c.trueColour);
    EXPECT_EQ(traits.doubleSizeLines, c.doubleSize);
  }
}

class MagnifierStripTest : public TerminalScreenTest {
 protected:
  // The factor is loaded before the first show, and three rows of text give the strip something to
  // cover and to uncover later.
  void magnify(bool doubleSize) {
    TerminalTraits traits = trueColourTerminal();
    traits.doubleSizeLines = doubleSize;
    use(traits);
    model->writeBuffer("grade de baixo\r\nsegunda linha\r\nterceira");
    LowVisionSettings lowVision;
    lowVision.factor = 2;
    model->loadLowVisionSettings(lowVision);
    show();
  }
  std::string text = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ";
};

TEST_F(MagnifierStripTest, OnAPlainTerminalTheStripCoversTheTopRowInItsColours) {
  magnify(false);
  model->drawMagnifiedLine(text, 3);
  show();
  // With factor 2 only 80 / 2 characters of the line fit the strip.
  EXPECT_EQ(replay.rowText(0), "abcdefghijklmnopqrstuvwxyz0123456789ABCD");  // 80 / 2 characters
  EXPECT_EQ(replay.at(0, 0).text, rgbColour(paletteEntry(14)));
  EXPECT_EQ(replay.at(0, 0).background, rgbColour(paletteEntry(6)));
  EXPECT_EQ(replay.at(0, 1).text, rgbColour(paletteEntry(3)));  // the character before the position
  EXPECT_EQ(replay.at(0, 60).background, rgbColour(paletteEntry(6)));
  // The plain strip covers row 0 only; row 1 keeps the model's text.
  EXPECT_EQ(replay.rowText(1), "segunda linha");
  // A repaint redraws every model cell over the strip.
  model->repaintConsole();
  show();
  expectTerminalShowsTheModel();
}

TEST_F(MagnifierStripTest, DoubleSizeLinesShowItTwiceAsLargeUntilTheTopRowsChange) {
  magnify(true);
  model->drawMagnifiedLine(text, 3);
  show();
  // Line size 3 is the top half of a double-size line, 4 the bottom half and 5 single size,
  // following ESC # 3, 4 and 5.
  EXPECT_EQ(replay.lineSize[0], 3);
  EXPECT_EQ(replay.lineSize[1], 4);
  EXPECT_EQ(replay.rowText(0), "abcdefghijklmnopqrstuvwxyz0123456789ABCD");
  EXPECT_EQ(replay.rowText(1), replay.rowText(0));
  EXPECT_EQ(replay.at(1, 1).text, rgbColour(paletteEntry(3)));

  model->gotoXY(1, 10);
  // Only changes to rows 1 and 2, scrolls or magnifier changes drop the double-size lines, so this
  // write leaves them.
  model->writeBuffer("abaixo");  // below the strip: it stays
  show();
  EXPECT_EQ(replay.lineSize[0], 3);

  struct Case {
    std::string_view name;
    std::function<void(ConsoleModel&)> change;
  } cases[] = {
      {"a write on the second row", [](ConsoleModel& m) { m.gotoXY(5, 2); m.writeBuffer("x"); }},
      {"a scroll", [](ConsoleModel& m) { m.gotoXY(1, 25); m.writeBuffer("\r\n"); }},
      {"the strip removed", [](ConsoleModel& m) { m.repaintConsole(); }},
  };
  // Each case draws the strip again first, so every change starts from double-size rows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model->drawMagnifiedLine(text, 3);
    show();
    c.change(*model);
    show();
    EXPECT_EQ(replay.lineSize[0], 5);
    EXPECT_EQ(replay.lineSize[1], 5);
    expectTerminalShowsTheModel();
  }
}

TEST_F(TerminalScreenTest, AResetDrawsEverythingAgainAtTheNewSize) {
  fillScreen();
  screen.reset(trueColourTerminal(90, 30));
  // The new replay starts blank; reset forgot every row, so the next update draws the whole grid
  // and sets the scroll region for the taller terminal.
  replay = TerminalReplay(90, 30);  // a resized terminal may show anything
  show();
  expectTerminalShowsTheModel();
}

// The first device-attribute number is the terminal class, so a class of 4 is not sixel support;
// the cell-size answer gives height before width, sizes above 256 are dropped, and nothing is
// returned until an attributes answer ends in 'c'.
TEST(TerminalGraphics, TheAnswersAreReadForSixelsAndTheCellSize) {
  struct Case {
    std::string_view name;
    std::string answers;
    std::optional<TerminalGraphics> graphics;
  } cases[] = {
      {"xterm as a VT340", "\x1b[?63;1;2;4;6;9;15;22c", TerminalGraphics{true, 0, 0}},
      {"tmux built with sixels", "\x1b[?1;2;4c", TerminalGraphics{true, 0, 0}},
      {"with the cell size first", "\x1b[6;18;9t\x1b[?62;4c", TerminalGraphics{true, 9, 18}},
      {"keys around the answer", "a\x1b[?62;4cb", TerminalGraphics{true, 0, 0}},
      {"no sixels", "\x1b[6;18;9t\x1b[?64;1;2;6;9;15;18;21;22c", TerminalGraphics{false, 9, 18}},
      {"class 4 is no feature", "\x1b[?4;2c", TerminalGraphics{false, 0, 0}},
      {"the Linux console", "\x1b[?6c", TerminalGraphics{false, 0, 0}},
      {"an absurd cell size is not believed", "\x1b[6;9000;9t\x1b[?62;4c", TerminalGraphics{true, 0, 0}},
      {"only the cell size so far", "\x1b[6;18;9t", std::nullopt},
      {"the answer not ended yet", "\x1b[?62;4", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<TerminalGraphics> graphics = terminalGraphics(c.answers);
    ASSERT_EQ(graphics.has_value(), c.graphics.has_value());
    if (!graphics) continue;
    EXPECT_EQ(graphics->sixel, c.graphics->sixel);
    EXPECT_EQ(graphics->cellWidth, c.graphics->cellWidth);
    EXPECT_EQ(graphics->cellHeight, c.graphics->cellHeight);
  }
}

}  // namespace
}  // namespace tamiral
