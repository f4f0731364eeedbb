/*
 * Runs the automation commands through the engine against a fake desktop that logs each key,
 * button, pointer move and window action as text. The table-driven tests clear that log before
 * each case, run one script line, and compare the command's success and the whole log. Any step
 * that is added, dropped or reordered therefore shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include "automation/key_input.h"
#include "automation/window_commands.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fake_automation_desktop.h"
#include "text/cp1252.h"

namespace tamiral {
namespace {

using Log = std::vector<std::string>;

class AutomationTest : public EngineTest {
 protected:
  AutomationTest() {
    auto owned = std::make_unique<FakeAutomationDesktop>();
    // A raw pointer is kept because the runtime takes ownership. It stays valid only while
    // rt.desktop holds this fake, so tests that swap in NoDesktop stop using it.
    desktop = owned.get();
    desktop->useAsciiKeyboard();
    rt.desktop = std::move(owned);
  }

  FakeAutomationDesktop* desktop;
};

TEST_F(AutomationTest, AcionaPrefixesNamesAndNumbers) {
  struct Case {
    std::string_view line;
    bool succeeds;
    Log log;
  };
  // Modifiers go down before the key and come up after it, in the same order both times:
  // CTRL+SHIFT+ESC logs 16 and 17 down, then 27, then 16 and 17 up. #321 is 256 + 65, so the key
  // is 65 and the 256 bit adds 16. #144 flips the lock state instead of pressing a key.
  const Case cases[] = {
      {"ACIONA \"CTRL+SHIFT+ESC\"", true, {"vk+16", "vk+17", "vk+27", "vk-27", "vk-16", "vk-17"}},
      // The prefixes are recognised only in the order Ctrl, Shift, Alt.
      {"ACIONA \"SHIFT+CTRL+X\"", false, {}},
      {"ACIONA \"ALT+SHIFT+X\"", false, {}},
      {"ACIONA \"ctrl+c\"", true, {"vk+17", "vk+67", "vk-67", "vk-17"}},
      {"ACIONA \"ctrl+alt+del\"", true, {"vk+17", "vk+18", "vk+46", "vk-46", "vk-17", "vk-18"}},
      {"ACIONA \"F12\"", true, {"vk+123", "vk-123"}},
      {"ACIONA \"pagedn\"", true, {"vk+34", "vk-34"}},
      {"ACIONA \"#112\"", true, {"vk+112", "vk-112"}},
      {"ACIONA \"#144\"", true, {"numlock"}},
      // Bits above the virtual key's byte are modifiers too.
      {"ACIONA \"#321\"", true, {"vk+16", "vk+65", "vk-65", "vk-16"}},
      {"ACIONA \"#x\"", false, {}},
      {"ACIONA \"CTRL+\"", false, {}},
      {"ACIONA \"F13\"", false, {}},
      {"ACIONA \"\"", false, {}},
      {"ACIONA \"UP\" \"DOWN\"", false, {}},
      // One character: its key without modifiers, capital or not.
      {"ACIONA \"a\"", true, {"key+97", "key-97"}},
      {"ACIONA \"A\"", true, {"key+97", "key-97"}},
  };
  for (const Case& c : cases) {
    desktop->log.clear();
    EXPECT_EQ(exec(c.line), c.succeeds) << c.line;
    EXPECT_EQ(desktop->log, c.log) << c.line;
  }
}

TEST_F(AutomationTest, DigitaTypesEachCharacterWithItsModifiersThenEnter) {
  // 'B' uses the same key 98 as 'b', under 16. The tab (9) becomes 73 under Ctrl. Without a
  // trailing & the line ends with key 13.
  ASSERT_TRUE(exec("DIGITA \"aB\t\""));
  EXPECT_EQ(desktop->log, (Log{"key+97", "key-97", "vk+16", "key+98", "key-98", "vk-16",
                               // A control character is Ctrl with the letter 64 places higher.
                               "vk+17", "vk+73", "vk-73", "vk-17", "vk+13", "vk-13"}));
  desktop->log.clear();
  setVar("x", "1");
  // The trailing & drops the closing key 13, and the variable's value is what gets typed.
  ASSERT_TRUE(exec("DIGITA x &"));
  EXPECT_EQ(desktop->log, (Log{"key+49", "key-49"}));
  EXPECT_FALSE(exec("DIGITA"));
  EXPECT_FALSE(exec("DIGITA \"a\" b"));
}

TEST_F(AutomationTest, AccentedCharactersUseTheirKeyTheDeadKeyOrABorrowedKey) {
  struct Case {
    std::string_view text;
    std::map<char32_t, TypingKey> keys, deadKeys;
    int spareKeys;
    Log log;
  };
  // Each case rebuilds the keyboard from ASCII plus its own keys, dead keys and spare count. In Ã,
  // the dead key's true flag puts 16 around the accent, and the capital letter gets its own 16.
  const Case cases[] = {
      // A key of its own wins.
      {"ç"_cp, {{U'ç', {300, false}}}, {}, 1, {"key+300", "key-300"}},
      // Dead tilde, then the plain letter.
      {"ã"_cp, {}, {{U'~', {301, false}}}, 1, {"key+301", "key-301", "key+97", "key-97"}},
      {"Ã"_cp, {}, {{U'~', {301, true}}}, 1,
       {"vk+16", "key+301", "key-301", "vk-16", "vk+16", "key+97", "key-97", "vk-16"}},
      // No key and no dead key: a spare key is lent to the character.
      {"ã"_cp, {}, {}, 1, {"borrow U+00E3", "key+200", "key-200"}},
      {"€"_cp, {}, {}, 1, {"borrow U+20AC", "key+200", "key-200"}},
      // Nothing to lend: the accent (when there is one) and a space.
      {"ç"_cp, {}, {}, 0, {"key+32", "key-32"}},
  };
  for (const Case& c : cases) {
    desktop->keys.clear();
    desktop->useAsciiKeyboard();
    for (const auto& [character, key] : c.keys) desktop->keys[character] = key;
    desktop->deadKeys = c.deadKeys;
    desktop->spareKeys = c.spareKeys;
    desktop->log.clear();
    typeText(rt, c.text, 0);
    EXPECT_EQ(desktop->log, c.log) << cp1252ToUtf8(c.text);
  }
}

// Accented letters pair with an accent character and their plain letter, keeping its case.
// Characters without a dead-key form return '_' with themselves.
TEST_F(AutomationTest, DeadKeyTablePairsAccentsWithTheirLetters) {
  EXPECT_EQ(deadKeyPair(0xE3), (DeadKeyPair{'~', 'a'}));       // ã
  EXPECT_EQ(deadKeyPair(0xC9), (DeadKeyPair{'\xB4', 'E'}));    // É
  EXPECT_EQ(deadKeyPair(0xF4), (DeadKeyPair{'^', 'o'}));       // ô
  EXPECT_EQ(deadKeyPair(0xFC), (DeadKeyPair{'\xA8', 'u'}));    // ü
  EXPECT_EQ(deadKeyPair(0xE0), (DeadKeyPair{'`', 'a'}));       // à
  EXPECT_EQ(deadKeyPair(0xD1), (DeadKeyPair{'~', 'N'}));       // Ñ
  EXPECT_EQ(deadKeyPair(0xFD), (DeadKeyPair{'\xB4', 'y'}));    // ý
  EXPECT_EQ(deadKeyPair(0x9F), (DeadKeyPair{'\xA8', 'Y'}));    // Ÿ
  EXPECT_EQ(deadKeyPair(0xE7), (DeadKeyPair{'_', '\xE7'}));    // ç has no dead-key form
  EXPECT_EQ(deadKeyPair(0xE5), (DeadKeyPair{'_', '\xE5'}));    // å neither
  EXPECT_EQ(deadKeyPair(0x80), (DeadKeyPair{'_', '\x80'}));
}

TEST_F(AutomationTest, ClicaPointsAndClicks) {
  // With left 100, top 50 and border 4, CLICA 10 10 moves to 100 + 4 + 10 = 114 and 50 + 4 + 10 =
  // 64. TELA points are screen points as given.
  desktop->frame = WindowFrame{100, 50, 4};
  struct Case {
    std::string_view line;
    bool succeeds;
    Log log;
  };
  const Case cases[] = {
      {"CLICA 10 10", true, {"move 114,64", "button+", "button-"}},
      {"CLICA DUPLO TELA 100, 200", true, {"move 100,200", "button+", "button-", "button+", "button-"}},
      {"CLICA nulo tela 5,6", true, {"move 5,6"}},
      {"CLICA duplo 0 0", true, {"move 104,54", "button+", "button-", "button+", "button-"}},
      // Text after y fails the command once the click is done.
      {"CLICA TELA 1 2 3", false, {"move 1,2", "button+", "button-"}},
      {"CLICA TELA 1", false, {}},
      {"CLICA TELA \"a\" 2", false, {}},
      {"CLICA", false, {}},
  };
  for (const Case& c : cases) {
    desktop->log.clear();
    EXPECT_EQ(exec(c.line), c.succeeds) << c.line;
    EXPECT_EQ(desktop->log, c.log) << c.line;
  }
}

TEST_F(AutomationTest, JanelaMatchesUpperCasedTitlesWithStarMarkers) {
  desktop->windows = {{1, "Documento - Bloco de notas"}, {2, "Bloco"}, {3, "Calculadora"}, {4, "Ação rápida"}};
  struct Case {
    std::string_view line;
    bool succeeds;
    int ioStatus;
    Log log;
  };
  // Titles are upper-cased before matching; the pattern is not. Bare text may lie anywhere: BLOCO
  // finds window 1, the first listed. A trailing star ties the text to the title's end (NOTAS*). A
  // leading star skips window 1, which holds BLOCO only inside. Two stars need the whole title, so
  // *CALC* misses.
  const Case cases[] = {
      {"JANELA MINIMIZA \"BLOCO\"", true, 0, {"minimize 1"}},
      {"JANELA MINIMIZA \"bloco\"", true, 1, {}},
      {"JANELA fecha \"*BLOCO\"", true, 0, {"close 2"}},
      {"JANELA NORMAL \"NOTAS*\"", true, 0, {"restore 1"}},
      {"JANELA MAXIMIZA \"*CALCULADORA*\"", true, 0, {"maximize 3"}},
      {"JANELA MAXIMIZA \"*CALC*\"", true, 1, {}},
      {"JANELA NORMAL \"AÇÃO\""_cp, true, 0, {"restore 4"}},
      // An unknown verb fails only when a window matches.
      {"JANELA ESCONDE \"CALC\"", false, 0, {}},
      {"JANELA ESCONDE \"NADA\"", true, 1, {}},
      {"JANELA FECHA", false, 0, {}},
      {"JANELA", false, 0, {}},
  };
  for (const Case& c : cases) {
    desktop->log.clear();
    // Starting at 7 shows that every case writes ioStatus: 1 only when no window matched, 0
    // otherwise, syntax failures included.
    rt.run.ioStatus = 7;
    EXPECT_EQ(exec(c.line), c.succeeds) << c.line;
    EXPECT_EQ(rt.run.ioStatus, c.ioStatus) << c.line;
    EXPECT_EQ(desktop->log, c.log) << c.line;
  }
}

TEST_F(AutomationTest, JanelaWithoutADesktopFindsNothing) {
  rt.desktop = std::make_unique<NoDesktop>();
  // NoDesktop lists no windows and has no foreground title, so nothing matches.
  ASSERT_TRUE(exec("JANELA FECHA \"X\""));
  EXPECT_EQ(rt.run.ioStatus, 1);
  ASSERT_TRUE(exec("CAPTURA TITULO t"));
  EXPECT_EQ(var("t"), "");
  EXPECT_TRUE(console.written.empty());
  EXPECT_TRUE(console.spoken.empty());
}

TEST_F(AutomationTest, CapturaReadsTheForegroundTitleInWindows1252) {
  // The title is a 9-character head and 300 x's. The variable keeps 254 characters (9 + 245),
  // foregroundWindowTitle with 6 keeps 6, and $tt is stored as TT.
  desktop->active = DesktopWindow{9, "Canção — " + std::string(300, 'x')};
  ASSERT_TRUE(exec("CAPTURA título $tt"_cp));
  EXPECT_EQ(var("TT"), std::string("Canção — "_cp) + std::string(254 - 9, 'x'));
  EXPECT_EQ(foregroundWindowTitle(rt, 6), "Canção"_cp);
  EXPECT_FALSE(exec("CAPTURA OUTRA t"));
  EXPECT_FALSE(exec("CAPTURA TITULO"));
}

TEST_F(AutomationTest, CapturaCampoSelectsAndCopiesTheField) {
  desktop->clipboard = "campo com ç";
  ASSERT_TRUE(exec("CAPTURA CAMPO c"));
  // A key alone, one under 16 and one under 17; only after these is the clipboard read into c.
  EXPECT_EQ(desktop->log, (Log{"vk+36", "vk-36", "vk+16", "vk+35", "vk-35", "vk-16", "vk+17", "vk+45", "vk-45",
                               "vk-17"}));
  EXPECT_EQ(var("c"), "campo com ç"_cp);
}

TEST_F(AutomationTest, TransfereMovesTextThroughTheDesktopClipboard) {
  setVar("u", std::string("http://exemplo.com/ação"_cp));
  ASSERT_TRUE(exec("TRANSFERE DE u"));
  EXPECT_EQ(desktop->clipboard, "http://exemplo.com/ação");
  desktop->clipboard = "de fora é";
  ASSERT_TRUE(exec("TRANSFERE para $vv"));
  EXPECT_EQ(var("VV"), "de fora é"_cp);
  // 1500 characters go out as the first 1024 and come back as 1023, since reading keeps at most
  // capacity - 1.
  setVar("w", std::string(1500, 'w'));
  ASSERT_TRUE(exec("TRANSFERE DE w"));
  EXPECT_EQ(desktop->clipboard->size(), 1024u);
  ASSERT_TRUE(exec("TRANSFERE PARA w"));
  EXPECT_EQ(var("w").size(), 1023u);
  EXPECT_FALSE(exec("TRANSFERE u"));
  EXPECT_FALSE(exec("TRANSFERE DE u x"));
  EXPECT_FALSE(exec("TRANSFERE DE"));
}

TEST_F(AutomationTest, WithoutADesktopTheConsolesClipboardServes) {
  rt.desktop = std::make_unique<NoDesktop>();
  setVar("u", std::string("só aqui"_cp));
  ASSERT_TRUE(exec("TRANSFERE DE u"));
  ASSERT_TRUE(exec("TRANSFERE PARA v"));
  EXPECT_EQ(var("v"), "só aqui"_cp);
}

}  // namespace
}  // namespace tamiral
