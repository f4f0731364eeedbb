/*
 * Checks the mapping from display inputs to console keys, and the way a ModelConsole drives a fake
 * display through a fake terminal and event loop. The first test is a table over consoleKeyOf. The
 * fixture attaches a FakeBrailleDisplay that shares its State with the test, so the test can see
 * each row of cells written and supply inputs. The other tests follow the cursor row onto the
 * display, deliver keys by marking the display's descriptor ready, and drop the watch once the
 * display reports -1.
 */
#include "console/braille_mirror.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "console/model_console.h"
#include "console/terminal_front_end.h"
#include "platform/file_system.h"
#include "tests/support/fake_braille_display.h"
#include "tests/support/fake_event_loop.h"
#include "tests/support/fake_terminal.h"
#include "tests/support/real_time_silence.h"
#include "tests/support/settings_fixture.h"

namespace tamiral {
namespace {

using Kind = BrailleInput::Kind;

// Each case names one input kind; typed characters are sent back to dots, so they give the same
// keys as the matching chords.
TEST(BrailleMirrorKeys, DisplayKeysBecomeConsoleKeys) {
  struct Case {
    std::string_view name;
    BrailleInput input;
    std::optional<braille::Key> key;
  } cases[] = {
      {"line up", {Kind::kLineUp, 0}, braille::Key{0, 72}},
      {"line down", {Kind::kLineDown, 0}, braille::Key{0, 80}},
      {"routing is a click", {Kind::kRoute, 7}, braille::Key{13, 0}},
      {"home", {Kind::kNamedKey, static_cast<uint32_t>(BrailleNamedKey::kHome)}, braille::Key{0, 71}},
      {"end", {Kind::kNamedKey, static_cast<uint32_t>(BrailleNamedKey::kEnd)}, braille::Key{0, 79}},
      {"backspace", {Kind::kNamedKey, static_cast<uint32_t>(BrailleNamedKey::kBackspace)}, braille::Key{8, 0}},
      {"typed f", {Kind::kCharacter, 'f'}, braille::Key{'f', 0}},
      {"typed & is dots 1 2 3 4 6: c cedilla", {Kind::kCharacter, '&'}, braille::Key{0xE7, 0}},
      {"typed ' is dot 3: the full stop", {Kind::kCharacter, '\''}, braille::Key{'.', 0}},
      {"typed space", {Kind::kCharacter, ' '}, braille::Key{' ', 0}},
      {"a character outside the table", {Kind::kCharacter, 0x20AC}, std::nullopt},
      {"dots passed through", {Kind::kDots, 0x0B}, braille::Key{'f', 0}},
      {"dot 8 passed through", {Kind::kDots, braille::kDot8}, braille::Key{13, 0}},
      {"space with dots", {Kind::kDots, braille::kSpaceBar | 0x01}, braille::Key{1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(consoleKeyOf(c.input), c.key);
  }
}

class BrailleConsoleTest : public SettingsFolderTest {
 protected:
  // The screen is cleared before the display is attached, so the first test sees exactly one
  // write, the blank cursor row.
  void SetUp() override {
    console.speech().useWaveSink(std::make_unique<RealTimeSilence>());
    console.setEventLoop(loop);
    console.clearScreen();
    console.attachBraille(std::make_unique<FakeBrailleDisplay>(display));
  }
  // Uses the fake's own cell count, so the expected cells match what the mirror sends.
  std::vector<uint8_t> cells(std::string_view row) { return braille::rowCells(row, display->cells); }

  Settings settings_ = settings();
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  FakeTerminal terminal;
  TerminalFrontEnd frontEnd{terminal};
  FakeEventLoop loop;
  // Shared with the fake given to the console: the test reads writes from it and sets inputs and
  // the descriptor on it.
  std::shared_ptr<FakeBrailleDisplay::State> display = std::make_shared<FakeBrailleDisplay::State>();
  // Declared last because members are built in declaration order, and the console takes references
  // to frontEnd, settings_ and fs.
  ModelConsole console{frontEnd, frontEnd, settings_, *fs, [](int) {}};
};

TEST_F(BrailleConsoleTest, TheCursorRowIsShownWhenItChangesAndOnlyThen) {
  ASSERT_EQ(display->written.size(), 1u);  // the blank row, at once
  EXPECT_EQ(display->written.back(), cells(""));
  console.writeText("Casa 12");
  EXPECT_EQ(display->written.back(), cells("Casa 12"));
  size_t sent = display->written.size();
  console.gotoXY(1, 1);
  // The cursor stays on row 1 and its text is unchanged, so showRow skips the write.
  EXPECT_EQ(display->written.size(), sent);  // same row, same text: nothing sent
  console.gotoXY(1, 3);
  EXPECT_EQ(display->written.back(), cells(""));
  console.writeLine("1\xBA");
  // The line end moved the cursor to row 4, which is blank.
  EXPECT_EQ(display->written.back(), cells(""));
  // Back on row 3, which now holds the text written by writeLine.
  console.gotoXY(5, 3);
  EXPECT_EQ(display->written.back(), cells("1\xBA"));
  console.gotoXY(1, 1);
  // Clearing from column 1 empties row 1, so the blank row is sent.
  console.clearEndOfLine();
  EXPECT_EQ(display->written.back(), cells(""));
}

TEST_F(BrailleConsoleTest, DisplayKeysWakeAReaderThroughTheEventLoop) {
  // Each press marks the descriptor ready for one loop run, so the mirror takes the inputs once,
  // and then clears it so later runs do not read again.
  auto press = [&](std::vector<BrailleInput> inputs) {
    return [this, inputs] {
      display->inputs = inputs;
      loop.setReady(display->descriptor);
      loop.runOnce(0);
      loop.setReady(display->descriptor, false);
    };
  };
  // The presses are handed to the fake terminal as another source, so they arrive while readKey
  // waits.
  terminal.otherSource(press({{Kind::kLineUp, 0}}), 10);
  terminal.otherSource(press({{Kind::kCharacter, 'f'}, {Kind::kNamedKey, 2}}), 20);
  // Line up is an extended key, so readKey first returns 0 and then 72.
  EXPECT_EQ(console.readKey(), 0);
  EXPECT_EQ(console.readKey(), 72);
  EXPECT_EQ(console.readKey(), 'f');
  EXPECT_EQ(console.readKey(), 13);
}

TEST_F(BrailleConsoleTest, ADisplayThatWentAwayIsWatchedNoMore) {
  // The fixture's display is already watched under descriptor 42; once it reports -1, the next run
  // on that descriptor drops the watch.
  EXPECT_TRUE(loop.watching(42));
  display->descriptor = -1;
  loop.setReady(42);
  loop.runOnce(0);
  EXPECT_FALSE(loop.watching(42));
}

}  // namespace
}  // namespace tamiral
