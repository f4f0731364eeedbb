/*
 * Tests TerminalFrontEnd through a ModelConsole over a FakeTerminal. Its scripted input carries
 * times, and its clock advances as the front end waits. Output is checked through the bytes
 * written, keys through readKey, and pictures by decoding the sixel image written. The fixture's
 * front end is both the console's front end and its event source; tests that need a separate
 * terminal build their own pair.
 */
#include "console/terminal_front_end.h"

#include <gtest/gtest.h>

#include <memory>
#include <array>
#include <optional>

#include "console/model_console.h"
#include "platform/file_system.h"
#include "tests/support/fake_terminal.h"
#include "tests/support/real_time_silence.h"
#include "tests/support/settings_fixture.h"
#include "tests/support/sixel_decoder.h"
#include "tests/support/temp_folder.h"

namespace tamiral {
namespace {

class TerminalFrontEndTest : public SettingsFolderTest {
 protected:
  // Speech is sent to RealTimeSilence rather than a sound device.
  void SetUp() override { console.speech().useWaveSink(std::make_unique<RealTimeSilence>()); }
  // The bytes written since the last call.
  std::string newlyWritten() {
    // seen_ marks how much earlier calls already returned, so each check sees only the bytes
    // caused since.
    std::string bytes = terminal.written.substr(seen_);
    seen_ = terminal.written.size();
    return bytes;
  }

  Settings settings_ = settings();
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  FakeTerminal terminal;
  TerminalFrontEnd frontEnd{terminal};
  std::optional<int> endStatus;
  // The end callback records the status the program ended with.
  ModelConsole console{frontEnd, frontEnd, settings_, *fs, [this](int status) { endStatus = status; }};

 private:
  size_t seen_ = 0;
};

TEST_F(TerminalFrontEndTest, TheTerminalIsTakenOverAtFirstUseAndGivenBackOnce) {
  // Setting the title writes nothing, because the terminal is not taken over until the console is
  // drawn.
  console.setWindowTitle("t\xedtulo");
  EXPECT_EQ(terminal.written, "");
  console.clearScreen();
  EXPECT_EQ(terminal.takeOvers, 1);
  std::string bytes = newlyWritten();
  EXPECT_TRUE(bytes.starts_with(terminalEnterBytes()));
  // The title goes out as UTF-8, so 0xED becomes C3 AD.
  EXPECT_NE(bytes.find("\x1b]2;t\xc3\xadtulo\a"), std::string::npos);
  console.writeText("ol\xe1\a");
  bytes = newlyWritten();
  EXPECT_NE(bytes.find("ol\xc3\xa1"), std::string::npos);
  EXPECT_NE(bytes.find('\a'), std::string::npos);

  // Ending writes an ending title and the leave bytes and gives the terminal back once; nothing
  // written afterwards reaches it.
  console.programEnded(true);
  bytes = newlyWritten();
  EXPECT_EQ(bytes, "\x1b]2;Programa terminado\a" + std::string(terminalLeaveBytes()));
  EXPECT_EQ(terminal.giveBacks, 1);
  console.writeText("depois");
  console.consoleDone(0);
  EXPECT_EQ(newlyWritten(), "");
  EXPECT_EQ(terminal.giveBacks, 1);
}

TEST_F(TerminalFrontEndTest, TerminalBytesArriveAsKeyBytes) {
  struct Case {
    std::string_view name;
    std::string bytes;
    std::string keys;
  } cases[] = {
      {"F1", "\x1bOP", {'\0', 59}},
      {"Ctrl+Right", "\x1b[1;5C", {'\0', 116}},
      {"Shift+Insert", "\x1b[2;2~", {'\0', static_cast<char>(254)}},
      {"wheel away from the user", "\x1b[<64;10;5M", {'\0', 72}},
      {"wheel toward the user", "\x1b[<65;10;5M", {'\0', 80}},
      {"left click, release ignored", "\x1b[<0;3;4M\x1b[<0;3;4m", "\r"},
      {"Ctrl+C is a key", "\x03", "\x03"},
      {"Ctrl+J is Ctrl+Enter", "\n", "\n"},
      {"UTF-8 letter", "\xc3\xa7", "\xe7"},
      {"sequence split over reads", "\x1b[1;", {'\0', 115}},  // completed below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case arrives at the current time; the split case's rest follows 5 ms later and must
    // join the first part into one key.
    terminal.input(c.bytes, terminal.now);
    if (c.name == "sequence split over reads") terminal.input("5D", terminal.now + 5);
    std::string keys;
    // Reads as many keys as the case expects bytes; keyPressed then shows nothing extra was
    // queued, such as a key for the click's release.
    for (size_t i = 0; i < c.keys.size(); ++i) keys += static_cast<char>(console.readKey());
    EXPECT_EQ(keys, c.keys);
    EXPECT_FALSE(console.keyPressed());
  }
}

TEST_F(TerminalFrontEndTest, ThePointerIsWhereTheLastMouseReportPutIt) {
  EXPECT_FALSE(console.pointerPosition());
  terminal.input("\x1b[<0;3;2M\x1b[<0;3;2m", terminal.now);
  // The click yields Enter; reading it ensures the report was delivered.
  console.readKey();
  // Column 3, row 2 (1-based) in cells of the default 13 x 28 pixels.
  std::optional<TalkingConsole::PointerPosition> pointer = console.pointerPosition();
  ASSERT_TRUE(pointer);
  // Cells count from 1: column 3 is (3 - 1) x 13 = 26 pixels and row 2 is (2 - 1) x 28 = 28.
  EXPECT_EQ(pointer->x, 26);
  EXPECT_EQ(pointer->y, 28);
}

TEST_F(TerminalFrontEndTest, TheKeyBufferKeepsTheModifiersSeen) {
  // The ;2 parameter carries Shift, which the queue keeps beside the key.
  terminal.input("\x1b[2;2~");
  ASSERT_TRUE(console.keyPressed());
  std::optional<QueuedKey> first = console.model().keys().peek();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->modifiers.shift);
  EXPECT_FALSE(first->modifiers.ctrl);
}

TEST_F(TerminalFrontEndTest, ALoneEscIsTheEscKeyOnceTheTimeOutHasPassed) {
  terminal.input("\x1b");
  // A lone Esc may start a sequence, so it is held and no key is pending yet.
  EXPECT_FALSE(console.keyPressed());
  // readKey waits past the decoder's time-out, which the terminal's clock then shows.
  EXPECT_EQ(console.readKey(), 27);
  EXPECT_GE(terminal.now, kEscTimeoutMs);
  // An Esc whose rest follows 5 ms later joins it into one key.
  terminal.input("\x1b", terminal.now).input("[A", terminal.now + 5);
  EXPECT_EQ(console.readKey(), 0);
  EXPECT_EQ(console.readKey(), 72);  // Up, not Esc
}

TEST_F(TerminalFrontEndTest, APasteFillsTheClipboardAndIsShiftInsert) {
  console.clearScreen();
  // The bracketed-paste markers wrap the text, which arrives as Shift+Insert (0, 254).
  terminal.input("\x1b[200~ol\xc3\xa1\nmundo\x1b[201~");
  EXPECT_EQ(console.readKey(), 0);
  EXPECT_EQ(console.readKey(), 254);
  // The clipboard holds the text with 0xE1 for the UTF-8 letter and CR LF for the line end.
  EXPECT_EQ(console.pasteFromClipboard(), "ol\xe1\r\nmundo");
  // The paste is not echoed to the terminal's clipboard.
  EXPECT_EQ(newlyWritten().find("\x1b]52;"), std::string::npos);  // not sent back
  console.copyToClipboard("c\xf3pia");
  // A copy made by the program goes to the terminal's clipboard, base64-coded.
  EXPECT_NE(newlyWritten().find("\x1b]52;c;Y8OzcGlh\a"), std::string::npos);
}

TEST_F(TerminalFrontEndTest, TheCaretShowsOnlyWhileAReaderWaits) {
  console.writeText("abc");
  // No reader waits, so the caret is never shown.
  EXPECT_EQ(newlyWritten().find("\x1b[?25h"), std::string::npos);
  terminal.input("x", 100);
  EXPECT_EQ(console.readKey(), 'x');
  std::string bytes = newlyWritten();
  size_t shown = bytes.find("\x1b[?25h");
  ASSERT_NE(shown, std::string::npos);
  // The caret is shown while readKey waits and hidden again once the key has come.
  EXPECT_NE(bytes.find("\x1b[?25l", shown), std::string::npos);
  console.writeText("d");
  EXPECT_EQ(newlyWritten().find("\x1b[?25h"), std::string::npos);
}

TEST_F(TerminalFrontEndTest, ADelayLastsItsTimeWhileKeysArrive) {
  console.clearScreen();
  terminal.input("a", 10).input("b", 30);
  // Keys at 10 and 30 ms do not end the delay early; they stay queued.
  console.delayMs(100);
  EXPECT_EQ(terminal.now, 100);
  EXPECT_EQ(console.readKey(), 'a');
  EXPECT_EQ(console.readKey(), 'b');
}

TEST_F(TerminalFrontEndTest, TheProgramEndsWhenTheTerminalClosesOrAnEndIsAsked) {
  for (int status : {129, 143}) {
    SCOPED_TRACE(status);
    FakeTerminal closing;
    TerminalFrontEnd front(closing);
    std::optional<int> ended;
    ModelConsole waiting(front, front, settings_, *fs, [&](int s) { ended = s; });
    // The terminal ends at 50 ms with the given status, after one key.
    closing.input("a", 0).end(status, 50);
    EXPECT_EQ(waiting.readKey(), 'a');
    // After the end, readKey returns Enter (13), and the status reaches the callback.
    EXPECT_EQ(waiting.readKey(), 13);
    EXPECT_EQ(ended, status);
    EXPECT_EQ(closing.giveBacks, 1);
    // The leave bytes are the last thing written.
    EXPECT_TRUE(closing.written.ends_with(terminalLeaveBytes()));
  }
}

TEST_F(TerminalFrontEndTest, AResizeDrawsEverythingAgain) {
  console.writeText("antes do tamanho novo");
  newlyWritten();
  // The resize at 10 ms is seen during the 20 ms delay, and the redraw clears the screen and
  // writes the old text again.
  terminal.resize({100, 30}, 10);
  console.delayMs(20);
  std::string bytes = newlyWritten();
  EXPECT_NE(bytes.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(bytes.find("antes do tamanho novo"), std::string::npos);
}

// A 24-bit BMP of 4 x 3 pixels in colours a sixel register shows exactly.
std::string smallBmp() {
  // A 54-byte BMP header: data offset 54, info header size 40, width 4, height 3, one plane and 24
  // bits; the other fields stay zero.
  std::string s(54, '\0');
  s[0] = 'B';
  s[1] = 'M';
  s[10] = 54;
  s[14] = 40;
  s[18] = 4;
  s[22] = 3;
  s[26] = 1;
  s[28] = 24;
  for (int row = 0; row < 3; ++row) {  // bottom-up, B G R
    // Each row is 4 x 3 = 12 bytes, a multiple of four, so no padding is needed. Blue is x x 51,
    // green is row x 102, and red is 255 only in column 0. Rows run bottom-up, so image row y has
    // green (2 - y) x 102.
    for (int x = 0; x < 4; ++x) s += std::string{char(x * 51), char(row * 102), char(x == 0 ? 255 : 0)};
  }
  return s;
}

class TerminalPictureTest : public TerminalFrontEndTest {
 protected:
  TempFolder pictures;
  // Written into a temporary folder for each test.
  std::string picturePath = pictures.write("foto.bmp", smallBmp());

  // A colour as a sixel register holds it, in percent.
  static std::array<int, 3> percent(int red, int green, int blue) {
    // Same rounding as sixel.cc: 51 gives 20 and 255 gives 100.
    auto p = [](int v) { return (v * 100 + 127) / 255; };
    return {p(red), p(green), p(blue)};
  }
};

TEST_F(TerminalPictureTest, ATerminalWithSixelsShowsThePictureAtItsCellUntilTheCellsAreDrawnAgain) {
  console.writeText("\r\n\r\nabcdefgh");
  newlyWritten();
  ASSERT_TRUE(console.loadPicture(*fs, picturePath));
  // Asked once, before the first picture; the answer comes 10 ms later.
  terminal.input("\x1b[6;20;10t\x1b[?62;4;22c", terminal.now + 10);
  console.drawPicture(30, 60);  // in 13 x 28 cells: column 3, row 3
  std::string bytes = newlyWritten();
  ASSERT_TRUE(bytes.starts_with(terminalGraphicsQuery()));
  // The image follows a cursor move to row 3, column 3.
  size_t place = bytes.find("\x1b[3;3H\x1bP");
  ASSERT_NE(place, std::string::npos);
  std::optional<SixelPixels> image = decodeSixel(bytes.substr(place));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 4);
  EXPECT_EQ(image->height, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(image->at(x, y), percent(x == 0 ? 255 : 0, (2 - y) * 102, x * 51)) << x << "," << y;
    }
  }
  // Pixels the image does not cover read -1; nothing is painted below its three rows.
  EXPECT_EQ(image->at(0, 3)[0], -1);

  // Drawn again at another place without asking again.
  console.drawPicture(0, 0);
  // The second draw uses the stored answer and moves the cursor home before the image.
  bytes = newlyWritten();
  EXPECT_EQ(bytes.find(terminalGraphicsQuery()), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[1H\x1bP"), std::string::npos);

  // A repaint draws the cells under it again, which takes it away.
  console.repaintConsole();
  bytes = newlyWritten();
  size_t cell = bytes.find("\x1b[3;3H");
  ASSERT_NE(cell, std::string::npos);
  EXPECT_NE(bytes.find('c', cell), std::string::npos);
  // No image is written again, so the repainted cells cover the old one.
  EXPECT_EQ(bytes.find("\x1bP"), std::string::npos);
}

TEST_F(TerminalPictureTest, WithoutSixelsOrAnAnswerThePictureIsKeptInTheModelOnly) {
  for (bool answers : {true, false}) {
    SCOPED_TRACE(answers);
    FakeTerminal other;
    TerminalFrontEnd front(other);
    ModelConsole shown(front, front, settings_, *fs, [](int) {});
    shown.clearScreen();
    ASSERT_TRUE(shown.loadPicture(*fs, picturePath));
    // A key typed while the program waits for the answer is kept.
    other.input("x", 100);
    // When answers is true, a reply comes at 200 ms that does not lead to sixels; when false,
    // nothing replies.
    if (answers) other.input("\x1b[?64;1;2;6;22c", 200);
    shown.drawPicture(0, 0);
    EXPECT_EQ(other.written.find("\x1bP"), std::string::npos);
    EXPECT_NE(other.written.find(terminalGraphicsQuery()), std::string::npos);
    // askGraphics stops at the reply, or at the kGraphicsAnswerMs limit without one.
    EXPECT_EQ(other.now, answers ? 200 : kGraphicsAnswerMs);
    // The key typed at 100 ms, read during the wait, is still queued.
    EXPECT_EQ(shown.readKey(), 'x');
    // The model keeps the picture even though nothing was drawn.
    ASSERT_NE(shown.model().picture(), nullptr);
  }
}

}  // namespace
}  // namespace tamiral
