/*
 * Tests ModelConsole against a recording front end and scripted input, so that no terminal is
 * needed. Each test builds the console over a fresh settings folder, drives it through its public
 * calls, and checks the grid, the cursor, the scripted clock and what reached the front end. The
 * end callback only records the status it is given. Several tests build a second console to see
 * how it behaves without the fixture's real-time sound output.
 */
#include "console/model_console.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/file_system.h"
#include "tests/support/real_time_silence.h"
#include "tests/support/recording_front_end.h"
#include "tests/support/scripted_events.h"
#include "tests/support/settings_fixture.h"

namespace tamiral {
namespace {

class ModelConsoleTest : public SettingsFolderTest {
 protected:
  // Gives the fixture's console a real-time wave sink, so its delays really last on the scripted
  // clock; consoles built inside a test lack it.
  void SetUp() override { console.speech().useWaveSink(std::make_unique<RealTimeSilence>()); }
  // The rows of the screen down to the last one holding text.
  std::string shownRows() {
    std::string text = console.model().screenText();
    // A screen with no text at all gives npos from find_last_not_of, and npos + 1 wraps to 0, so
    // the result is empty.
    return text.substr(0, text.find_last_not_of('\n') + 1);
  }

  Settings settings_ = settings();
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  RecordingFrontEnd screen;
  ScriptedEvents events;
  std::optional<int> endStatus;
  // The callback records the status instead of ending the process, so reads after the end go on
  // giving Enter and can be checked.
  ModelConsole console{screen, events, settings_, *fs, [this](int status) { endStatus = status; }};
};

TEST_F(ModelConsoleTest, WritesLandOnTheGridAndAreDrawnAtOnce) {
  console.writeText("Ol\xe1");
  console.writeLine(", mundo");
  console.writeText("segunda");
  console.gotoXY(10, 4);
  int flushesBefore = screen.flushes;
  console.writeText("x");
  // gotoXY(10, 4) leaves row 3 empty and puts "x" after nine blanks; the cursor then stands at
  // column 11.
  EXPECT_EQ(shownRows(), "Ol\xe1, mundo\nsegunda\n\n         x");
  EXPECT_EQ(console.whereX(), 11);
  EXPECT_EQ(console.whereY(), 4);
  EXPECT_GT(screen.flushes, flushesBefore);
  EXPECT_GT(screen.created, 0);
}

TEST_F(ModelConsoleTest, ColoursTitleAndClipboardGoThroughTheModel) {
  console.setTextColor(14);
  console.setTextBackground(1);
  console.writeText("a");
  // The background sits in the high nibble and the text colour in the low one: (1 << 4) | 14 =
  // 0x1E.
  EXPECT_EQ(console.model().screenAttrAt(1, 1), 0x1E);
  console.setWindowTitle("roteiro.rot");
  EXPECT_EQ(screen.titles, (std::vector<std::string>{"roteiro.rot"}));
  console.copyToClipboard("abc");
  EXPECT_EQ(console.pasteFromClipboard(), "abc");
  EXPECT_EQ(screen.clipboardTexts, (std::vector<std::string>{"abc"}));
}

TEST_F(ModelConsoleTest, ReadKeyWaitsWithTheCaretShownAndKeepsExtendedKeysWhole) {
  // F1 arrives as two bytes, 0 and then code 59, and both are taken from a single wait.
  events.type("a").key({'\0', 59});
  EXPECT_EQ(console.readKey(), 'a');
  EXPECT_FALSE(events.reading);
  EXPECT_EQ(events.readingWaits, 1);
  EXPECT_EQ(console.readKey(), 0);
  EXPECT_EQ(console.readKey(), 59);
  EXPECT_EQ(events.readingWaits, 2);  // the code byte was already queued
  EXPECT_FALSE(console.keyPressed());
}

TEST_F(ModelConsoleTest, ReadConsoleLineEchoesAndKeepsWhatFits) {
  struct Case {
    std::string_view name;
    std::string_view keys;
    int capacity;
    std::string line;
  } cases[] = {
      {"backspace rubs out", "ab\bc\r", 128, "ac"},
      {"backspace on an empty line", "\b\bx\r", 128, "x"},
      {"control keys ignored", "a\x01\t\x1b" "b\r", 128, "ab"},
      {"capacity minus two kept", "abcdef\r", 5, "abc"},
      {"accented letters", "a\xe7\xe3o\r", 128, "a\xe7\xe3o"},
  };
  // Clearing the screen before each case lets shownRows show only that case's echo; for example,
  // capacity 5 keeps 5 - 2 = 3 characters, "abc".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console.clearScreen();
    events.type(c.keys);
    EXPECT_EQ(console.readConsoleLine(c.capacity), c.line);
    EXPECT_EQ(shownRows(), c.line);
    EXPECT_EQ(console.whereX(), 1);
    EXPECT_EQ(console.whereY(), 2);
  }
}

TEST_F(ModelConsoleTest, ADelayLastsItsTimeAndKeepsKeysTypedMeanwhile) {
  // The key arrives at 30 ms, inside the 100 ms delay, and stays queued for the later readKey.
  events.keyAt(30, "x");
  console.delayMs(100);
  EXPECT_EQ(events.now, 100);
  EXPECT_TRUE(console.keyPressed());
  EXPECT_EQ(console.readKey(), 'x');
  // A negative delay takes no time, and 70000 is cut to 65535.
  console.delayMs(-5);
  EXPECT_EQ(events.now, 100);
  console.delayMs(70000);  // a 16-bit count of milliseconds at most
  EXPECT_EQ(events.now, 100 + 65535);
}

TEST_F(ModelConsoleTest, WithoutRealTimeSoundADelayTakesNoTime) {
  // Without the real-time sink the delay does not sleep, so the clock stays at 0 and the key due
  // at 30 ms never arrives.
  ModelConsole capturing(screen, events, settings_, *fs, [](int) {});
  events.keyAt(30, "x");
  capturing.delayMs(100);
  EXPECT_EQ(events.now, 0);
  EXPECT_FALSE(capturing.keyPressed());
}

TEST_F(ModelConsoleTest, TheConsoleGoingAwayEndsTheProgramAndLaterReadsGiveEnter) {
  // After "ab" the console goes away with status 143, and the third read returns Enter.
  events.type("ab").end(143);
  EXPECT_EQ(console.readKey(), 'a');
  EXPECT_EQ(console.readKey(), 'b');
  EXPECT_FALSE(endStatus);
  EXPECT_EQ(console.readKey(), 13);
  EXPECT_EQ(endStatus, 143);
  EXPECT_TRUE(events.closed);
  EXPECT_TRUE(console.done());
  int waits = events.readingWaits;
  // Once the console is done, a line read returns empty without waiting for input.
  EXPECT_EQ(console.readConsoleLine(128), "");
  EXPECT_EQ(events.readingWaits, waits);  // nothing waits on a console that is gone
}

TEST_F(ModelConsoleTest, KeysLeftWhenTheConsoleGoesAreDropped) {
  // The key is still buffered when the console goes away; it is dropped, so keyPressed is false
  // and readKey gives Enter.
  events.keyAt(10, "x").end(129, 15);
  console.delayMs(20);
  EXPECT_EQ(endStatus, 129);
  EXPECT_FALSE(console.keyPressed());
  EXPECT_EQ(console.readKey(), 13);
}

TEST_F(ModelConsoleTest, TheEndOfTheProgramShowsInTheTitleUnlessTheRunFailed) {
  for (bool normally : {true, false}) {
    SCOPED_TRACE(normally);
    RecordingFrontEnd front;
    ScriptedEvents source;
    ModelConsole ending(front, source, settings_, *fs, [](int) {});
    ending.setWindowTitle("roteiro.rot");
    ending.programEnded(normally);
    // A failed run keeps the title it already had.
    EXPECT_EQ(front.titles.back(), normally ? "Programa terminado" : "roteiro.rot");
    EXPECT_TRUE(source.closed);
  }
}

TEST_F(ModelConsoleTest, ASpeechStartLoadsTheLowVisionSettings) {
  // The settings are read again after the file is written, but the magnifier stays off until
  // speechInit loads them.
  userIni("[TRADUTOR]\nSAIDADEAUDIO=nenhuma\n[BAIXAVISAO]\nAMPLIACAO=2\n");
  Settings withMagnifier = settings();
  ModelConsole magnifying(screen, events, withMagnifier, *fs, [](int) {});
  EXPECT_FALSE(magnifying.model().magnifier().on());
  magnifying.speechInit(0, "");
  EXPECT_TRUE(magnifying.model().magnifier().on());
  EXPECT_EQ(magnifying.model().magnifier().settings().factor, 2);
}

// Always sounding and counting each pump, so the tests can see how often the console feeds it.
class CountingSound : public BackgroundSound {
 public:
  void pump(int) override { ++pumps; }
  bool sounding() const override { return true; }
  int pumps = 0;
};

// MIDI sounds beside speech and has no thread of its own: long waits must
// come back to it often.
TEST_F(ModelConsoleTest, SoundBesideSpeechIsFedThroughDelaysAndKeyWaits) {
  CountingSound sound;
  console.speech().addBackgroundSound(sound);
  console.delayMs(100);
  EXPECT_EQ(events.now, 100);
  // Over 100 ms this means at least one pump for every 10 ms on average.
  EXPECT_GE(sound.pumps, 10);
  int beforeKey = sound.pumps;
  events.keyAt(150, "x");
  EXPECT_EQ(console.readKey(), 'x');
  // The key is due at 150 ms, 50 ms after the clock's 100; waiting for it must pump at least 5
  // times.
  EXPECT_GE(sound.pumps - beforeKey, 5);
  // Removed before the local sound goes out of scope.
  console.speech().removeBackgroundSound(sound);
}

}  // namespace
}  // namespace tamiral
