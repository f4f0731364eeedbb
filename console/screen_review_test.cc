/*
 * Runs the screen review against a recording console fed with scripted keys. Each test compares
 * everything heard with the expected spoken words, spelled words, characters, clicks and beeps.
 * The review helper writes the rows, places the cursor, queues the keys and clears the recording
 * just before the review starts, so the setup output is not counted. between then drops the entry
 * beep and the closing pair. TimedSpeechConsole moves the scripted clock on with each speech, so a
 * key timed in milliseconds can arrive in the middle of a reading.
 */
#include "console/screen_review.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/key_script.h"
#include "tests/support/recording_console.h"
#include "tests/support/recording_front_end.h"
#include "tests/support/scripted_events.h"
#include "tests/support/settings_fixture.h"

namespace tamiral {
namespace {

using Heard = std::vector<std::string>;

// Speaking takes 100 ms of the scripted clock, so a key timed for a moment
// of the reading arrives while it goes on.
class TimedSpeechConsole : public RecordingConsole {
 public:
  using RecordingConsole::RecordingConsole;
  // Each spoken item is recorded first and then moves the scripted time on by 100 ms, so the third
  // speech from time 0 ends at 300 ms.
  void speak(std::string_view text) override {
    RecordingConsole::speak(text);
    events->now += 100;
  }
  // The fixture's constructor sets this, and speak dereferences it, so it has to be set before
  // anything is spoken.
  ScriptedEvents* events = nullptr;
};

class ScreenReviewTest : public SettingsFolderTest {
 protected:
  ScreenReviewTest() { console.events = &events; }

  // These are the clock, power status and launcher fakes that the console takes as its editor
  // devices.
  static EditorDevices devices() {
    return {std::make_unique<FakeClock>(), std::make_unique<FakePowerStatus>(), std::make_unique<FakeLauncher>()};
  }

  // Writes the rows from row 1, puts the cursor at (column, row) and reviews
  // with the keys; what is heard is recorded from the review's start.
  void review(std::string_view keys, std::vector<std::string> rows = {}, int column = 1, int row = 1) {
    for (size_t i = 0; i < rows.size(); ++i) {
      console.gotoXY(1, static_cast<int>(i) + 1);
      console.writeText(rows[i]);
    }
    console.gotoXY(column, row);
    typeKeys(events, keys);
    // Clearing after the rows are written and the cursor is placed keeps only the review's own
    // sounds.
    console.heard.clear();
    console.screenReview();
  }

  // What was heard between the entry beep and the two beeps of the end.
  Heard between() {
    // With fewer than three items, the entry beep and the closing pair cannot all be there. The
    // check fails and an empty list is returned instead of slicing out of range.
    EXPECT_GE(console.heard.size(), 3u);
    if (console.heard.size() < 3) return {};
    EXPECT_EQ(console.heard.front(), "beep");
    EXPECT_EQ(console.heard[console.heard.size() - 1], "beep");
    EXPECT_EQ(console.heard[console.heard.size() - 2], "beep");
    return Heard(console.heard.begin() + 1, console.heard.end() - 2);
  }

  Settings settings_ = settings();
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  RecordingFrontEnd screen;
  ScriptedEvents events;
  // Members are initialised in declaration order, so the front end, events, settings and file
  // system that this takes already exist when it is built.
  TimedSpeechConsole console{screen, events, settings_, *fs, [](int) {}, devices()};
};

// Esc alone gives only the entry beep and the two closing beeps, and the console cursor goes back
// to column 7 of row 3.
TEST_F(ScreenReviewTest, EscAtOnceGivesTheCursorBackUnchanged) {
  review("<Esc>", {"abc"}, 7, 3);
  EXPECT_EQ(console.heard, (Heard{"beep", "beep", "beep"}));
  EXPECT_EQ(console.whereX(), 7);
  EXPECT_EQ(console.whereY(), 3);
}

// Ctrl+K is the probe throughout: it says the row, then the column. Right from column 80 says the
// blank there and moves to 81, and a second Right beeps and comes back to 80. On "ab, cd",
// Ctrl+Right goes to 5, then beeps at the end and goes to 7. Enter on row 25 clicks, overshoots,
// and is brought back to row 25 with a beep.
TEST_F(ScreenReviewTest, KeysMoveTheReviewCursorAndSayWhatIsThere) {
  struct Case {
    std::string_view name;
    std::vector<std::string> rows;
    int column, row;
    std::string_view keys;
    Heard heard;
  } cases[] = {
      {"ctrl+k says row and column", {}, 5, 3, "<Ctrl+K><Ctrl+L>", {"say:3 5", "say:3 5"}},
      {"left and right say characters", {"abc"}, 2, 1, "<Left><Right><Right><Right>",
       {"char:a", "char:a", "char:b", "char:c"}},
      {"backspace says the character to the left", {"abc"}, 3, 1, "<BS><BS><Ctrl+K>", {"char:b", "char:a", "say:1 1"}},
      {"left at column 1 beeps and stays", {"abc"}, 1, 1, "<Left><Ctrl+K>", {"beep", "say:1 1"}},
      {"right past column 81 beeps and comes back to 80", {}, 80, 1, "<Right><Right><Ctrl+K>",
       {"char: ", "beep", "say:1 80"}},
      {"up at the top beeps", {}, 1, 1, "<Up><Ctrl+K>", {"beep", "say:1 1"}},
      {"down at the bottom beeps", {}, 1, 25, "<Down><Ctrl+K>", {"beep", "say:25 1"}},
      {"down clicks and reads the next row", {"um", "dois tres"}, 4, 1, "<Down><Ctrl+K>",
       {"click", "say:dois", "say:tres", "say:2 1"}},
      {"up reads the previous row", {"um", "dois"}, 4, 2, "<Up><Ctrl+K>", {"say:um", "say:1 1"}},
      {"enter goes to the next row's start", {}, 9, 4, "<Enter><Ctrl+K>", {"click", "say:5 1"}},
      {"enter on the last row beeps", {}, 9, 25, "<Enter><Ctrl+K>", {"click", "beep", "say:25 1"}},
      {"page up and page down read the first and last rows", {"topo"}, 5, 5, "<PgUp><PgDn><Ctrl+K>",
       {"say:topo", "say:25 1"}},
      {"end goes after the row's text, home to its start", {"abc  d"}, 2, 1, "<End><Ctrl+K><Home><Ctrl+K>",
       {"say:1 7", "say:1 1"}},
      {"word moves click, beep at the ends", {"ab, cd"}, 1, 1,
       "<Ctrl+Right><Ctrl+K><Ctrl+Right><Ctrl+K><Ctrl+Left><Ctrl+Left><Ctrl+Left><Ctrl+K>",
       {"click", "say:1 5", "beep", "say:1 7", "click", "click", "beep", "say:1 1"}},
      {"f1 says the word and moves past it", {"bom dia"}, 1, 1, "<F1><Ctrl+K><F1><Ctrl+K>",
       {"say:bom", "say:1 4", "say:dia", "say:1 8"}},
      {"f1 spells a run of consonants", {"  ctrl x"}, 1, 1, "<F1><F1>", {"spell:ctrl", "spell:x"}},
      {"f1 at column 80 clicks and goes to the end", {"abc"}, 80, 1, "<F1><Ctrl+K>", {"click", "say:1 4"}},
      {"unknown keys beep click beep", {}, 1, 1, "*<F10>", {"beep", "click", "beep", "beep", "click", "beep"}},
      {"a two-letter command that does not exist", {}, 1, 1, "xt", {"beep", "click", "beep"}},
      {"a letter then an extended key", {}, 1, 1, "t<Up>", {"beep", "click", "beep"}},
      {"ctrl+page up and down go to the first and last letter", {"", "  12 ab", "", "fim."}, 1, 1,
       "<Ctrl+PgUp><Ctrl+K><Ctrl+PgDn><Ctrl+K>", {"say:12", "say:ab", "say:2 6", "say:fim", "say:.", "say:4 3"}},
      {"ctrl+page up on an empty screen beeps", {}, 1, 1, "<Ctrl+PgUp>", {"beep"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console.clearScreen();
    // The Esc appended to every key script ends the review after the case's keys.
    review(std::string(c.keys) + "<Esc>", c.rows, c.column, c.row);
    EXPECT_EQ(between(), c.heard);
  }
}

// F6 takes exactly four digits, the first two as the row and the last two as the column: 1240
// gives row 12, column 40. A non-digit gives two beeps and keeps the position. 9999 is accepted,
// then kept inside the grid with a beep as row 25, column 80.
TEST_F(ScreenReviewTest, F6TakesFourDigitsOrChangesNothing) {
  review("<F6>1240<Ctrl+K><F6>1x<Ctrl+K><F6>9999<Ctrl+K><Esc>");
  EXPECT_EQ(between(), (Heard{"say:Entre linha e coluna", "char:1", "char:2", "char:4", "char:0", "say:12 40",
                              "say:Entre linha e coluna", "char:1", "beep", "beep", "say:12 40",
                              "say:Entre linha e coluna", "char:9", "char:9", "char:9", "char:9", "beep", "say:25 80"}));
}

// TT reads from row 1, column 1 to the end of the screen, clicking before every later row even
// when it is blank. The position ends on row 25, and since that row is blank its end is column 1.
TEST_F(ScreenReviewTest, TtReadsTheWrittenRowsAndAKeyStopsIt) {
  review("tt<Ctrl+K><Esc>", {"um dois", "tres", "quatro cinco"});
  // A click before each of rows 2 to 25; the position ends on the last row.
  Heard whole{"say:um", "say:dois", "click", "say:tres", "click", "say:quatro", "say:cinco"};
  whole.insert(whole.end(), 22, "click");
  whole.push_back("say:25 1");
  EXPECT_EQ(between(), whole);

  // The third word is under way at 250 ms when a key comes: nothing more is said.
  console.clearScreen();
  events.type("TT");
  events.keyAt(250, "\x1b");
  console.heard.clear();
  // With the clock restarted at 0, the speeches end at 100, 200 and 300 ms. The Esc due at 250 ms
  // is therefore waiting once tres is said, so row 3 is never read, and that same Esc then ends
  // the review.
  events.now = 0;
  console.gotoXY(1, 1);
  console.writeText("um dois\r\ntres\r\nquatro cinco");
  console.gotoXY(1, 1);
  console.heard.clear();
  console.screenReview();
  EXPECT_EQ(between(), (Heard{"say:um", "say:dois", "click", "say:tres"}));
}

// TL says === for the whole run of 40 signs, then fim. F1 from column 1 takes the same run and
// leaves the review column at 41, just past it.
TEST_F(ScreenReviewTest, AruledLineIsSaidAtMostThreeSignsAtATime) {
  review("tl<F1><Ctrl+K><Esc>", {std::string(40, '=') + " fim"});
  EXPECT_EQ(between(), (Heard{"say:===", "say:fim", "say:===", "say:1 41"}));
}

TEST_F(ScreenReviewTest, ReadingCommandsReadTheirPartAndRestoreOrMoveThePosition) {
  // "um " and ": tres" in white, "dois" in yellow; the review column is on its "o".
  struct Case {
    std::string_view keys;
    Heard heard;
  } cases[] = {
      {"il", {"say:um", "spell:d"}},  // up to the character before the review column
      {"fl", {"say:ois", "say::", "say:tres"}},
      {"tl", {"say:um", "say:dois", "say::", "say:tres"}},
      {"LL", {"say:um", "say:dois", "say::", "say:tres"}},
      {"tc", {"say:dois"}},    // the field: the colour of the review column, up to the separator
      {"ic", {"say:do"}},      // from the field's start to the review column
      {"fc", {"say:ois"}},     // from the review column to the field's end
      {"<Ctrl+F1>", {"say:dois"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    console.clearScreen();
    console.writeText("um ");
    console.setTextColor(14);
    console.writeText("dois");
    console.setTextColor(15);
    console.writeText(": tres");
    // dois spans columns 4 to 7, so column 5 is on its o. IL reads columns 1 to 4, where d alone
    // is spelled as consonants, and IC reads columns 4 to 5. No command here moves the position,
    // so every case ends with "1 5".
    review(std::string(c.keys) + "<Ctrl+K><Esc>", {}, 5, 1);
    Heard expected = c.heard;
    expected.push_back("say:1 5");
    EXPECT_EQ(between(), expected);
  }
}

// FT reads from row 2, column 4 to the end of the screen and leaves the position at row 25, column
// 1. IT from the same place reads up to column 3, clicking before row 2, and ends where the
// reading got, column 4. IT at row 1, column 1 has an empty range and only beeps.
TEST_F(ScreenReviewTest, ReadingToTheEndMovesThePositionThere) {
  review("ft<Ctrl+K><Esc>", {"", "ab casa", "ef"}, 4, 2);
  Heard heard = between();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), "say:casa");
  EXPECT_EQ(heard.back(), "say:25 1");

  console.clearScreen();
  review("it<Ctrl+K><Esc>", {"", "ab casa"}, 4, 2);
  EXPECT_EQ(between(), (Heard{"click", "say:ab", "say:2 4"}));
  review("it<Esc>", {}, 1, 1);
  EXPECT_EQ(between(), (Heard{"beep"}));
}

TEST_F(ScreenReviewTest, TabAndShiftTabJumpOverFields) {
  // No rows are passed to review, so this text stays as the first row, with its colour boundaries
  // at the separators.
  console.writeText("Nome: Maria | Idade: 30");
  review("<Tab><Ctrl+K><Tab><Ctrl+K><Shift+Tab><Ctrl+K><Esc>", {}, 1, 1);
  // Nome ends at 4: Tab goes to 6; the next field " Maria " ends at 12: Tab
  // goes to 14; back from 14 (field " Idade" starting at 14) goes to 12.
  EXPECT_EQ(between(), (Heard{"click", "say:1 6", "click", "say:1 14", "click", "say:1 12"}));
}

// F5 finds dia at row 1, column 5, and Ctrl+F5, searching from the cell after the position, finds
// it at row 3, column 7. The next Ctrl+F5 finds nothing and beeps twice without moving. The
// unfound zz still becomes the remembered text.
TEST_F(ScreenReviewTest, SearchFindsTheTextAfterThePositionOrBeepsTwice) {
  review("<F5>dia<Enter><Ctrl+K><Ctrl+F5><Ctrl+K><Ctrl+F5><Ctrl+K><F5>x<BS>zz<Enter><Ctrl+K><Esc>",
         {"bom dia", "", "outro dia"});
  EXPECT_EQ(between(), (Heard{"say:Qual texto", "char:d", "char:i", "char:a", "click", "say:1 5", "click", "say:3 7",
                              "beep", "beep", "say:3 7", "say:Qual texto", "char:x", "item:_DEL", "char:x", "char:z",
                              "char:z", "beep", "beep", "say:3 7"}));
  // The last text is kept for the next review; Esc abandons a new one.
  console.clearScreen();
  // Ctrl+F5 finds the zz remembered from the previous review at column 5. After the abandoned F5
  // it searches again from column 6, where only one z is left, and beeps twice.
  review("<Ctrl+F5><Ctrl+K><F5>ab<Esc><Ctrl+F5><Esc>", {"bom zz"}, 1, 1);
  EXPECT_EQ(between(), (Heard{"click", "say:1 5", "say:Qual texto", "char:a", "char:b", "beep", "beep"}));
}

// Each row is 80 cells plus CR LF, 82 characters, so 25 rows make 2050. Trailing blanks are kept.
TEST_F(ScreenReviewTest, CtrlCCopiesTheWholeGridWithLineEnds) {
  review("<Ctrl+C><Esc>", {"primeira", "segunda"});
  std::string copied = console.pasteFromClipboard();
  ASSERT_EQ(copied.size(), 25u * 82u);
  EXPECT_EQ(copied.substr(0, 82), "primeira" + std::string(72, ' ') + "\r\n");
  EXPECT_EQ(copied.substr(82, 9), "segunda  ");
  for (size_t row = 0; row < 25; ++row) EXPECT_EQ(copied.substr(row * 82 + 80, 2), "\r\n");
}

// With a magnifying factor of 2, a strip is captured each time the review waits for a key, once
// before Right and once before Esc. The four leading blanks are dropped from the strip.
TEST_F(ScreenReviewTest, TheMagnifierShowsTheReviewRowFromItsFirstCharacter) {
  LowVisionSettings lowVision;
  lowVision.factor = 2;
  console.model().loadLowVisionSettings(lowVision);
  std::vector<std::optional<MagnifierStrip>> strips;
  events.onReadingWait = [&] { strips.push_back(console.model().magnifierStrip()); };
  review("<Right><Esc>", {"    abc"}, 2, 1);
  ASSERT_EQ(strips.size(), 2u);
  // Column 2 lies among the removed blanks: nothing is marked.
  EXPECT_EQ(strips[0]->mark, "");
  EXPECT_EQ(strips[0]->after.substr(0, 3), "abc");
  // Column 3 is still blank; position 1 again.
  EXPECT_EQ(strips[1]->mark, "");
  EXPECT_FALSE(console.model().magnifierStrip());  // the end repaints it away
}

// Ctrl+Alt+F9 in the line editor starts a review at the editor's cursor, row 2, column 3 after End
// on "ab". Esc returns to editing, so c is appended and Enter returns 13.
TEST_F(ScreenReviewTest, FromTheLineEditorAndBackToIt) {
  std::string field = "ab";
  typeKeys(events, "<End><Ctrl+Alt+F9><Ctrl+K><Esc>c<Enter>");
  console.heard.clear();
  EXPECT_EQ(console.editField(field, 1, 2, 40, 40), 13);
  EXPECT_EQ(field, "abc");
  EXPECT_EQ(console.heard, (Heard{"beep", "say:2 3", "beep", "beep", "char:c"}));
}

// Only letters with no vowel in either case count. Digits and empty text do not.
TEST(ScreenReviewWords, ConsonantRuns) {
  EXPECT_TRUE(review::onlyConsonants("ctrl"));
  EXPECT_TRUE(review::onlyConsonants("XYZ"));
  EXPECT_FALSE(review::onlyConsonants("casa"));
  EXPECT_FALSE(review::onlyConsonants("12"));
  EXPECT_FALSE(review::onlyConsonants(""));
}

}  // namespace
}  // namespace tamiral
