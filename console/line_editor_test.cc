/*
 * Tests drive the line editor through a RecordingConsole that reads keys from a scripted event
 * queue and records each spoken item, beep, click and wave as a string in heard. Each test queues
 * a key script, runs editField or readEditedLine, then compares the returned ending key, the
 * field, what was heard and the drawn row. A fake clock, power status and launcher go in as the
 * editor's devices; raw pointers to them let tests set time and battery and inspect what was
 * opened. Table-driven cases reuse one fixture console, so state kept by the editor, such as
 * typing echo, carries from case to case.
 */
#include "console/line_editor.h"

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
#include "tests/support/temp_folder.h"

namespace tamiral {
namespace {

using Heard = std::vector<std::string>;

class LineEditorTest : public SettingsFolderTest {
 protected:
  // Takes the raw pointers before ownership moves into EditorDevices; they stay valid while the
  // console owning the fakes lives. Each call points clock, power and launcher at the newest
  // fakes.
  EditorDevices devices() {
    auto fakeClock = std::make_unique<FakeClock>();
    auto fakePower = std::make_unique<FakePowerStatus>();
    auto fakeLauncher = std::make_unique<FakeLauncher>();
    clock = fakeClock.get();
    power = fakePower.get();
    launcher = fakeLauncher.get();
    return {std::move(fakeClock), std::move(fakePower), std::move(fakeLauncher)};
  }

  // Edits a field on row 1 with the keys of a script; gives the key that
  // ended the editing. What is heard is recorded from here on.
  uint8_t edit(std::string& field, std::string_view keys, int maxLength = 80, int width = 79) {
    // Keys are queued before editing starts, and heard is cleared after, so output from earlier
    // edits or from fixture setup is never compared.
    typeKeys(events, keys);
    console.heard.clear();
    return console.editField(field, 1, 1, width, maxLength);
  }

  std::string row(int r) { return console.row(r); }

  // Members are built in declaration order, so settings_, fs, screen and events exist before
  // console takes references to them.
  Settings settings_ = settings();
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  RecordingFrontEnd screen;
  ScriptedEvents events;
  // These pointers must be declared before console: console's initializer calls devices(), which
  // assigns them. If they came after console, their nullptr initializers would run later and wipe
  // the fakes out.
  FakeClock* clock = nullptr;
  FakePowerStatus* power = nullptr;
  FakeLauncher* launcher = nullptr;
  RecordingConsole console{screen, events, settings_, *fs, [](int) {}, devices()};
};

TEST_F(LineEditorTest, KeysEditTheFieldAndSayWhatTheyDid) {
  // Example: offered "abcde" with maxLength 5, Right says a and moves past it, x is inserted there
  // and e is pushed out, giving "axbcd".
  struct Case {
    std::string_view name;
    std::string offered;
    int maxLength;
    std::string_view keys;
    std::string field;
    Heard heard;
  } cases[] = {
      {"typing first replaces the offered text", "abc", 80, "x<Enter>", "x", {"click", "click", "char:x"}},
      {"moving first keeps it", "abc", 80, "<Right>x<Enter>", "axbc", {"char:a", "char:x"}},
      {"a full field pushes its last character out", "abcde", 5, "<Right>x<Enter>", "axbcd", {"char:a", "char:x"}},
      {"typing past the last position beeps", "abcde", 5, "<End>x<Enter>", "abcde", {"beep"}},
      {"backspace at the first position beeps", "", 80, "<BS><Enter>", "", {"beep"}},
      {"backspace says what it removed", "", 80, "ab<BS><Enter>", "a",
       {"char:a", "char:b", "item:_DEL", "char:b"}},
      {"delete on the last blank", "ab", 3, "<End><Del><Enter>", "ab", {"item:_DEL", "char: "}},
      {"delete past the field beeps", "abc", 3, "<End><Del><Enter>", "abc", {"beep"}},
      {"three shift+right then delete", "abcdef", 80, "<Shift+Right><Shift+Right><Shift+Right><Del><Enter>", "def",
       {"char:a", "char:b", "char:c", "item:_DEL", "spell:abc"}},
      {"a plain key drops the selection", "abcdef", 80, "<Shift+Right><Right><Del><Enter>", "abdef",
       {"char:a", "char:b", "item:_DEL", "char:c"}},
      {"ctrl+backspace deletes the word and its blanks", "um dois tres", 80, "<Ctrl+Right><Ctrl+BS><Enter>",
       "um tres", {"click", "click", "item:_DEL", "spell:dois "}},
      {"ctrl+backspace inside a word starts at its first letter", "um dois", 80,
       "<Ctrl+Right><Right><Right><Ctrl+BS><Enter>", "um",
       {"click", "char:d", "char:o", "click", "beep", "item:_DEL", "spell:dois"}},
      {"ctrl+d blanks to the end", "abcdef", 80, "<Right><Right><Ctrl+D><Enter>", "ab",
       {"char:a", "char:b", "item:_APFCPO"}},
      {"ctrl+s deletes before the cursor", "abcdef", 80, "<Right><Right><Ctrl+S><Enter>", "cdef",
       {"char:a", "char:b", "item:_APICPO"}},
      {"ctrl+y blanks the field", "abcdef", 80, "<End><Ctrl+Y><Enter>", "", {"item:_CPOAPA"}},
      {"ctrl+u gives the offered text back", "abc", 80, "x<Ctrl+U><Enter>", "abc",
       {"click", "click", "char:x", "beep", "beep", "beep"}},
      {"ctrl+k says the position", "abc", 80, "<End><Ctrl+K><Enter>", "abc", {"say:4"}},
      {"ctrl+f1 says the field", "bom dia", 80, "<Ctrl+F1><Enter>", "bom dia", {"say:bom dia"}},
      {"word moves click, and beep at the ends", "ab 12cd", 80,
       "<Ctrl+Right><Ctrl+Right><Ctrl+Right><Ctrl+Left><Ctrl+Left><Ctrl+Left><Enter>", "ab 12cd",
       {"click", "click", "beep", "click", "click", "beep"}},
      {"left beeps at the first position", "ab", 80, "<Left><Right><Left><Enter>", "ab",
       {"beep", "char:a", "char:a"}},
      {"right beeps past the field", "ab", 2, "<Right><Right><Right><Enter>", "ab", {"char:a", "char:b", "beep"}},
      {"alt+right says a letter's spelling word", "a1", 80, "<Alt+Right><Alt+Right><Enter>", "a1",
       {"item:_FON97", "char:1"}},
      {"alt+digits do nothing", "", 80, "<Alt+1><Alt+0>x<Enter>", "x", {"char:x"}},
      {"a control key first clicks over an offered text", "abc", 80, "<Ctrl+E><Enter>", "abc", {"click", "click"}},
      {"home and end", "abc  ", 80, "<End>d<Home>e<Enter>", "eabcd", {"char:d", "char:e"}},
  };
  // Every case must end on Enter (13), and row 1 must show exactly the final field. SCOPED_TRACE
  // names the failing case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string field = c.offered;
    EXPECT_EQ(edit(field, c.keys, c.maxLength), 13);
    EXPECT_EQ(field, c.field);
    EXPECT_EQ(console.heard, c.heard);
    EXPECT_EQ(row(1), c.field);
  }
}

// Each F1 takes the next token. "ctrl" and "," have no vowel and are spelled. The sixth F1 finds
// no token and beeps.
TEST_F(LineEditorTest, F1SaysTheNextTokenAndSpellsWordsWithoutVowels) {
  std::string field = "12 casa ctrl -5 ,";
  edit(field, "<F1><F1><F1><F1><F1><F1><Enter>");
  EXPECT_EQ(console.heard, (Heard{"say:12", "say:casa", "spell:ctrl", "say:-5", "spell:,", "beep"}));
}

// The first edit toggles echo off, so a is typed silently. The second edit gets "a" as its offered
// text and starts with echo still off: b is silent until F4 turns echo back on, and then c is
// spoken.
TEST_F(LineEditorTest, TypingEchoIsToggledByF4AndKeptBetweenFields) {
  std::string field;
  edit(field, "<F4>a<Enter>");
  EXPECT_EQ(console.heard, (Heard{"item:_FALDLG"}));
  edit(field, "b<F4>c<Enter>");
  EXPECT_EQ(console.heard, (Heard{"click", "click", "item:_FALACI", "char:c"}));
}

// Ordinary ending keys return their byte (Tab 9, Ctrl+B 2); extended keys return their code (Up
// 72, F2 60). In every case the typed "ab" stays in the field.
TEST_F(LineEditorTest, KeysThatEndTheEditing) {
  struct Case {
    std::string_view keys;
    uint8_t ending;
  } cases[] = {
      {"<Enter>", 13}, {"<Esc>", 27},    {"<Tab>", 9},     {"<Ctrl+Enter>", 10}, {"<Ctrl+B>", 2},
      {"<Up>", 72},    {"<PgDn>", 81},   {"<F2>", 60},     {"<Ins>", 82},        {"<Ctrl+F9>", 102},
      {"<Alt+F1>", 104},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::string field;
    EXPECT_EQ(edit(field, std::string("ab") + std::string(c.keys)), c.ending);
    EXPECT_EQ(field, "ab");
  }
}

// Ctrl+Alt+F9 does not end the editing. The Esc after it is used inside review, so the later a is
// still typed into the field.
TEST_F(LineEditorTest, ScreenReviewComesBackToTheEditing) {
  std::string field;
  EXPECT_EQ(edit(field, "<Ctrl+Alt+F9><Esc>a<Enter>"), 13);
  EXPECT_EQ(field, "a");
  EXPECT_EQ(console.heard, (Heard{"beep", "beep", "beep", "char:a"}));
}

// A key with byte 0 and code 16 is queued ahead of the script; it must neither end the editing nor
// put a character in the field.
TEST_F(LineEditorTest, AltGrPrefixCodesAreSkipped) {
  std::string field;
  events.key({'\0', 16});
  edit(field, "q<Enter>");
  EXPECT_EQ(field, "q");
}

// Without a selection, Ctrl+Ins copies the whole field with CR LF. The second edit gets "abc" back
// as its offered text; Right then two Shift+Right select "bc", which Ctrl+C copies with no line
// end.
TEST_F(LineEditorTest, CopyTakesTheSelectionOrTheWholeFieldWithALineEnd) {
  std::string field = "abc";
  edit(field, "<Ctrl+Ins><Enter>");
  EXPECT_EQ(console.pasteFromClipboard(), "abc\r\n");
  edit(field, "<Right><Shift+Right><Shift+Right><Ctrl+C><Enter>");
  EXPECT_EQ(console.pasteFromClipboard(), "bc");
}

// Example: "abcd" with maxLength 4, cursor after b, pasting "XYZ" gives "abXYZcd", cut back to the
// first four characters, "abXY".
TEST_F(LineEditorTest, PasteInsertsTheFirstLineAndShowsItSelected) {
  struct Case {
    std::string_view name;
    std::string offered;
    int maxLength;
    std::string clipboard;
    std::string_view keys;
    std::string field;
  } cases[] = {
      {"two lines: the first only", "", 80, "um\r\ndois", "<Shift+Ins><Enter>", "um"},
      {"first key blanks an offered text", "abc", 80, "um", "<Shift+Ins><Enter>", "um"},
      {"at the cursor", "xy", 80, "um", "<End><Shift+Ins><Enter>", "xyum"},
      {"in place of the selection", "abcdef", 80, "XY", "<Shift+Right><Shift+Right><Ctrl+V><Enter>", "XYcdef"},
      {"cut back to the field", "abcd", 4, "XYZ", "<Right><Right><Ctrl+V><Enter>", "abXY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console.copyToClipboard(c.clipboard);
    std::string field = c.offered;
    edit(field, c.keys, c.maxLength);
    EXPECT_EQ(field, c.field);
  }
  // While the editor waits after a paste, the pasted text is on dark grey.
  console.copyToClipboard("um");
  // The callback runs each time the editor waits for a key and records the background nibble of
  // column 2, where the pasted u lands after x. Only the wait after Ctrl+V, before Enter, shows 8.
  std::vector<int> backgrounds;
  events.onReadingWait = [&] { backgrounds.push_back(console.model().screenAttrAt(2, 1) >> 4); };
  std::string field = "x";
  edit(field, "<End><Ctrl+V><Enter>");
  EXPECT_EQ(backgrounds, (std::vector<int>{0, 0, 8}));
  EXPECT_EQ(console.model().screenAttrAt(2, 1) >> 4, 0);  // the last drawing has no selection
}

// An offered text of 3000 characters is cut to kMaxLength even though maxLength asks for 3000. The
// field is then full, so x after End beeps.
TEST_F(LineEditorTest, TheFieldIsAtMost2048Characters) {
  std::string field(3000, 'a');
  edit(field, "<End>x<Enter>", 3000);
  EXPECT_EQ(field, std::string(2048, 'a'));
  EXPECT_EQ(console.heard, (Heard{"beep"}));
}

// Width 4 shows four cells of the ten-character field. The first edit checks that the row shows
// the start again once editing ends. The second records the row before each key: the start, then
// the tail shown from End, still the tail after Left, then the start after Home.
TEST_F(LineEditorTest, ALongFieldScrollsInItsWidth) {
  std::string field = "abcdefghij";
  edit(field, "<End><Enter>", 80, 4);
  EXPECT_EQ(row(1), "abcd");  // the end shows the field's start again
  std::vector<std::string> shown;
  events.onReadingWait = [&] { shown.push_back(row(1)); };
  edit(field, "<End><Left><Home><Enter>", 80, 4);
  EXPECT_EQ(shown, (std::vector<std::string>{"abcd", "ghij", "ghij", "abcd"}));
}

// A 40-cell width from column 70 is cut to cells 70..79. The field still keeps all 20 characters,
// and nothing is written to column 80 of the bottom row, where a write could scroll the screen.
TEST_F(LineEditorTest, AFieldNeverReachesPastItsRow) {
  std::string field;
  typeKeys(events, std::string(20, 'x') + "<Enter>");
  console.editField(field, 70, 25, 40, 255);
  EXPECT_EQ(field, std::string(20, 'x'));
  EXPECT_EQ(row(25), std::string(69, ' ') + std::string(10, 'x'));  // 10 cells: column 80 stays free
  EXPECT_EQ(row(1), "");  // nothing scrolled
}

// With factor 2, the magnifier strip follows the cursor while keys are awaited, marking the
// character under it. Both the strip and the no-wait speech setting are cleared after editing
// ends.
TEST_F(LineEditorTest, WhileEditingTheStripMagnifiesTheFieldAndEchoesAreNotWaitedFor) {
  console.model().loadLowVisionSettings(LowVisionSettings{.factor = 2});
  console.speech().wave().noWait = false;
  std::vector<std::string> strips;
  std::vector<bool> noWait;
  events.onReadingWait = [&] {
    const std::optional<MagnifierStrip>& strip = console.model().magnifierStrip();
    strips.push_back(strip ? strip->before + "[" + strip->mark + "]" + strip->after.substr(0, 3) : "none");
    noWait.push_back(console.speech().wave().noWait);
  };
  std::string field = "abc";
  edit(field, "<Right><Right><Enter>", 3);
  EXPECT_EQ(strips, (std::vector<std::string>{"[]abc", "[a]bc ", "a[b]c  "}));
  EXPECT_EQ(noWait, (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(console.model().magnifierStrip());
  EXPECT_FALSE(console.speech().wave().noWait);
}

// Editing starts at column 5 on row 3. Esc returns empty text, blanks the typed cells and leaves
// the cursor at the start of the next row. Up ends the line too but keeps the text.
TEST_F(LineEditorTest, ReadEditedLineBlanksTheTypingOnEsc) {
  console.gotoXY(5, 3);
  typeKeys(events, "abcde<Esc>");
  EXPECT_EQ(console.readEditedLine(), "");
  EXPECT_EQ(row(3), "");
  EXPECT_EQ(console.whereX(), 1);
  EXPECT_EQ(console.whereY(), 4);

  typeKeys(events, "abcde<Up>");
  EXPECT_EQ(console.readEditedLine(), "abcde");
  EXPECT_EQ(row(4), "abcde");
  EXPECT_EQ(console.whereY(), 5);

  // A text longer than the field: Esc blanks the field's cells, not the row below.
  console.gotoXY(1, 7);
  console.writeText("abaixo");
  console.gotoXY(70, 6);
  typeKeys(events, std::string(30, 'x') + "<Esc>");
  EXPECT_EQ(console.readEditedLine(), "");
  EXPECT_EQ(row(6), "");
  EXPECT_EQ(row(7), "abaixo");
}

// Of 130 x's, only 126 are kept, nothing is spoken, and F1 adds no character. The text runs from
// row 1 onto row 2.
TEST_F(LineEditorTest, ReadConsoleLineKeeps126CharactersSilently) {
  typeKeys(events, std::string(130, 'x') + "<F1>" + "<Enter>");
  console.heard.clear();
  EXPECT_EQ(console.readConsoleLine(128), std::string(126, 'x'));
  EXPECT_EQ(console.heard, Heard{});
  EXPECT_EQ(row(1) + row(2), std::string(126, 'x'));  // the F1 code is no character
}

// The clock is set once. Time is said as hours:minutes; the date as day/month/year without zero
// padding. The power state is replaced for each case.
TEST_F(LineEditorTest, TimeDateAndBatteryKeys) {
  clock->local = DateTime{.year = 2025, .month = 2, .day = 3, .hour = 14, .minute = 5};
  struct Case {
    std::string_view keys;
    PowerState power;
    Heard heard;
  } cases[] = {
      {"<F8>", {}, {"time:14:05"}},
      {"<Ctrl+F8>", {}, {"date:3/2/2025"}},
      {"<Ctrl+F11>", {std::nullopt, false}, {"item:_SEMBAT"}},
      {"<Ctrl+F11>", {57, false}, {"say:57%"}},
      {"<Ctrl+F11>", {20, true}, {"say:20%", "item:_SEMENER"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    power->state = c.power;
    std::string field;
    EXPECT_EQ(edit(field, std::string(c.keys) + "<Enter>"), 13);
    EXPECT_EQ(console.heard, c.heard);
  }
}

// '*' plays the X tone, the comma only pauses, and 'a' plays nothing. The rapid playback setting
// is on again after dialling.
TEST_F(LineEditorTest, DiallingPlaysTheTonesWithoutRapidPlayback) {
  console.speech().wave().rapidPlayback = true;
  std::string field = "1*#,a9";
  edit(field, "<Ctrl+\\><Enter>");
  EXPECT_EQ(console.heard, (Heard{"wave:dtmf_1.wav", "wave:dtmf_X.wav", "wave:dtmf_#.wav", "wave:dtmf_9.wav"}));
  EXPECT_TRUE(console.speech().wave().rapidPlayback);
}

// Ctrl+F4 announces the speed and reads one more key. Esc restarts nothing; 4 restarts speech with
// "4". No-wait stays on through each wait of the second edit and is off once it ends.
TEST_F(LineEditorTest, SpeedKeyRestartsSpeechWithTheKeyTyped) {
  console.speech().wave().noWait = false;
  std::vector<bool> noWait;
  std::string field;
  edit(field, "<Ctrl+F4><Esc><Enter>");
  EXPECT_EQ(console.heard, (Heard{"item:_VELOC", "char:\x1b"}));
  events.onReadingWait = [&] { noWait.push_back(console.speech().wave().noWait); };
  edit(field, "<Ctrl+F4>4<Enter>");
  EXPECT_EQ(console.heard, (Heard{"item:_VELOC", "char:4", "restart:4"}));
  EXPECT_EQ(noWait, (std::vector<bool>{true, true, true}));  // still no-wait after the restart
  EXPECT_FALSE(console.speech().wave().noWait);
}

// A second console is built with settings that hold PROG.TXT. Its devices() call repoints launcher
// at this console's fake, so each case inspects what opener opened.
TEST_F(LineEditorTest, F12OpensTheWordAtTheCursor) {
  userIni("[TAMIRAL]\nPROG.TXT=c:\\bin\\editor\n");
  Settings withPrograms = settings();
  ScriptedEvents ownEvents;
  RecordingFrontEnd ownScreen;
  // Cases with an empty opened list must beep instead of opening anything; a blank field beeps as
  // well.
  RecordingConsole opener(ownScreen, ownEvents, withPrograms, *fs, [](int) {}, devices());
  std::string here = fs->workingFolder();
  TempFolder files;
  std::string document = files.write("leia.odt", "texto");
  struct Case {
    std::string field;
    std::string_view keys;
    std::vector<FakeLauncher::Opened> opened;
  } cases[] = {
      {"veja www.site.br agora", "<Ctrl+Right><F12>", {{"http://www.site.br", "", here, true}}},
      {"(https://a.b/c?d=1)", "<F12>", {{"https://a.b/c?d=1", "", here, true}}},
      {"nota.txt", "<End><F12>", {{fs->nativePath("c:\\bin\\editor"), "nota.txt", here}}},
      {"prog.exe", "<F12>", {{here + "/prog.exe", "", here}}},
      {document, "<F12>", {{document, "", here, true}}},
      // A bare word is not a program to find on the path, nor a missing file.
      {"yes", "<F12>", {}},
      {"sh -c", "<F12>", {}},
      {files.path() + "/falta.odt", "<F12>", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    launcher->opened.clear();
    opener.heard.clear();
    std::string field = c.field;
    typeKeys(ownEvents, std::string(c.keys) + "<Enter>");
    opener.editField(field, 1, 1, 79, 80);
    EXPECT_EQ(launcher->opened, c.opened);
    if (c.opened.empty()) {
      EXPECT_EQ(opener.heard, (Heard{"beep"}));
    }
  }
  std::string blank;
  typeKeys(ownEvents, "<F12><Enter>");
  opener.heard.clear();
  opener.editField(blank, 1, 1, 79, 80);
  EXPECT_EQ(opener.heard, (Heard{"beep"}));
}

// The angle brackets around the address are dropped. With PROG.HTM set, that program gets the
// address as its parameter unchanged, with no scheme added.
TEST_F(LineEditorTest, AddressesOpenWithTheBrowserSetting) {
  userIni("[TAMIRAL]\nPROG.HTM=navegador\n");
  Settings withBrowser = settings();
  ScriptedEvents ownEvents;
  RecordingFrontEnd ownScreen;
  RecordingConsole opener(ownScreen, ownEvents, withBrowser, *fs, [](int) {}, devices());
  std::string field = "<www.site.br>";
  typeKeys(ownEvents, "<F12><Enter>");
  opener.editField(field, 1, 1, 79, 80);
  ASSERT_EQ(launcher->opened.size(), 1u);
  EXPECT_EQ(launcher->opened[0].program, "navegador");
  EXPECT_EQ(launcher->opened[0].parameter, "www.site.br");
}

}  // namespace
}  // namespace tamiral
