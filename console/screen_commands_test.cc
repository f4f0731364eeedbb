/*
 * Drives ESCREVE, LÊ and DEBUG through the engine and a recording console. It checks what each
 * command line writes to the screen, what it speaks or plays, what it stores in variables and
 * which runtime fields it leaves set. EngineTest runs a line with exec, and ConsoleRuntimeTest's
 * run takes a line together with the keys it will read. Both fixtures seed variables with setVar
 * and read them back with var. Each table row is traced with SCOPED_TRACE, so a failure names its
 * command line.
 */
#include "console/screen_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cp1252.h"
#include "tests/support/console_runtime_fixture.h"
#include "tests/support/engine_fixture.h"

namespace tamiral {
namespace {

class EscreveTest : public EngineTest {};

// A trailing & keeps the line end off the screen but not the speech, and MUDO writes without
// speaking. A $-variable that was never set adds nothing, and a parenthesised expression is
// evaluated. With no value left, ESCREVE still writes a line end, even when an & is given.
TEST_F(EscreveTest, Forms) {
  // With n at 3, the values "valor " and n join into "valor 3", both written and heard.
  setVar("n", "3");
  struct Case {
    std::string_view line;
    std::string_view written;
    std::vector<std::string> spoken;
  } cases[] = {
      {"ESCREVE \"valor \" n", "valor 3\n", {"valor 3"}},
      {"ESCREVE \"valor \" n &", "valor 3", {"valor 3"}},
      {"ESCREVE \"a\"$nada\"b\"", "ab\n", {"ab"}},
      {"ESCREVE (2*21)", "42\n", {"42"}},
      {"escreve mudo \"calado\"", "calado\n", {}},
      {"ESCREVE MUDO \"calado\" &", "calado", {}},
      {"ESCREVE mudo&", "\n", {}},
      {"ESCREVE", "\n", {}},
      {"ESCREVE &", "\n", {}},
      {"ESCREVE \"ação\""_cp, "ação\n"_cp, {std::string("ação"_cp)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Clearing both recordings makes each case's expectations cover only its own line.
    console.written.clear();
    console.spoken.clear();
    ASSERT_TRUE(exec(c.line));
    EXPECT_EQ(console.written, c.written);
    EXPECT_EQ(console.spoken, c.spoken);
  }
}

// The value before the stray "=" is written and spoken before the rest fails, and it stays.
TEST_F(EscreveTest, TextLeftThatIsNotAValueFailsAfterWriting) {
  EXPECT_FALSE(exec("ESCREVE \"antes\" = depois"));
  EXPECT_EQ(console.written, "antes\n");
  EXPECT_EQ(console.spoken, (std::vector<std::string>{"antes"}));
}

// A # without a digit after it fails, and the file-processing message is written to the screen.
TEST_F(EscreveTest, HandleFormNeedsADigit) {
  EXPECT_FALSE(exec("ESCREVE #x \"a\""));
  EXPECT_EQ(console.written, "Erro no processamento de arquivo\n");
}

// A successful ESCREVE leaves ioStatus at 0, whatever it held before.
TEST_F(EscreveTest, ResetsIoStatus) {
  rt.run.ioStatus = 5;
  ASSERT_TRUE(exec("ESCREVE \"x\""));
  EXPECT_EQ(rt.run.ioStatus, 0);
}

// Only an argument starting with a capital N, or a dash, turns tracing off. A lowercase n, S or no
// argument turns it on, and the state is announced as the last spoken item.
TEST_F(EngineTest, DebugTurnsOffOnlyForCapitalNOrDash) {
  struct Case {
    std::string_view line;
    bool on;
    std::string_view said;
  } cases[] = {
      {"DEBUG", true, "Debug ligado"},        {"DEBUG -", false, "Debug desligado"},
      {"DEBUG S", true, "Debug ligado"},      {"DEBUG Não"_cp, false, "Debug desligado"},
      {"DEBUG n", true, "Debug ligado"},      {"DEBUG N", false, "Debug desligado"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Starting from the opposite state shows that the command sets the flag rather than leaving it
    // as it was.
    rt.run.debugTrace = !c.on;
    console.spoken.clear();
    ASSERT_TRUE(exec(c.line));
    EXPECT_EQ(rt.run.debugTrace, c.on);
    EXPECT_EQ(console.spoken.back(), c.said);
  }
}

}  // namespace
}  // namespace tamiral

using namespace std::string_literals;

namespace tamiral {
namespace {

using Heard = std::vector<std::string>;

class LeConsoleTest : public ConsoleRuntimeTest {};

// Enter stores the typed text and Esc stores nothing. Backspace plays _DEL and says the removed
// character. EDITA starts from the variable's value, MUDO and SENHA read without saying
// characters, and a word after the variable is ignored.
TEST_F(LeConsoleTest, LineForms) {
  struct Case {
    std::string_view line;
    std::string offered;
    std::string_view keys;
    std::string stored;
    Heard heard;
    int rowAfter;  // a line end was written when the cursor went down a row
  } cases[] = {
      {"le x", "", "abc<Enter>", "abc", {"char:a", "char:b", "char:c"}, 2},
      {"LÊ x"_cp, "", "ab<BS><Enter>", "a", {"char:a", "char:b", "item:_DEL", "char:b"}, 2},
      {"le x", "", "abc<Esc>", "", {"char:a", "char:b", "char:c"}, 2},
      {"le edita x", "abc", "<End>d<Enter>", "abcd", {"char:d"}, 1},
      {"le edita x", "abc", "<Esc>", "", {}, 1},
      {"le edita x", "abc", "<Up>", "abc", {}, 1},
      {"le mudo x", "", "ab<Enter>", "ab", {}, 2},
      {"le senha x", "", "ab<Enter>", "ab", {}, 2},
      {"le x sobra", "", "z<Enter>", "z", {"char:z"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    console.clearScreen();
    setVar("x", c.offered);
    ASSERT_TRUE(run(c.line, c.keys));
    EXPECT_EQ(var("x"), c.stored);
    EXPECT_EQ(console.heard, c.heard);
    // Plain reads end on row 2, while EDITA leaves the cursor on row 1.
    EXPECT_EQ(console.whereY(), c.rowAfter);
  }
}

// With &, LÊ takes one key. A printable key is stored as itself, another key as # and its decimal
// code, and an extended key as #0 and its code. TECLA stores every key as codes, after three flag
// digits for Shift, Ctrl and Alt: 100 for Shift+F1, 001 for Alt+Right.
TEST_F(LeConsoleTest, SingleKeyForms) {
  struct Case {
    std::string_view line;
    std::string_view keys;
    std::string stored;
    Heard heard;
  } cases[] = {
      {"le x &", "<F1>", "#0#59", {"char:\x00"s}},
      {"le x &", "<Enter>", "#13", {"char:\r"}},
      {"le x &", "a", "a", {"char:a"}},
      {"le mudo x &", "a", "a", {}},
      {"le senha x &", "<Esc>", "#27", {}},
      {"le tecla x", "<Ctrl+Right>", "010#0#116", {"char:\x00"s}},
      {"le tecla x", "a", "000#97", {"char:a"}},
      {"le tecla x", "<Shift+F1>", "100#0#59", {"char:\x00"s}},
      {"le tecla x", "<Ctrl+A>", "010#1", {"char:\x01"}},
      {"le x tecla &", "<Alt+Right>", "001#0#77", {"char:\x00"s}},
      {"le mudo tecla x", "b", "000#98", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(run(c.line, c.keys));
    EXPECT_EQ(var("x"), c.stored);
    EXPECT_EQ(console.heard, c.heard);
  }
}

// Dropping F1 takes both of its bytes, so the next single-key read gets the x typed after it.
TEST_F(LeConsoleTest, AKeyReadAndDroppedIsTakenWhole) {
  ASSERT_TRUE(run("le &", "<F1>x"));
  ASSERT_TRUE(run("le y &"));
  EXPECT_EQ(var("y"), "x");  // not the F1 code as a character
}

// Colour 14 is set first. The password cells get attribute 0, so the characters are in the grid
// but cannot be seen, and the text attribute returns to 0x0E afterwards.
TEST_F(LeConsoleTest, APasswordIsTypedInvisibleAndTheColoursComeBack) {
  console.setTextColor(14);
  ASSERT_TRUE(run("le senha p", "ab<Enter>"));
  EXPECT_EQ(var("p"), "ab");
  EXPECT_EQ(console.model().screenCharAt(1, 1), 'a');
  EXPECT_EQ(console.model().screenAttrAt(1, 1), 0);
  EXPECT_EQ(console.model().screenAttrAt(2, 1), 0);
  EXPECT_EQ(console.textAttr(), 0x0E);
}

// With no variable, the line is still echoed on row 1 and nothing is heard. A number, or MUDO
// alone, in place of a variable makes the command fail.
TEST_F(LeConsoleTest, APlainLeReadsALineAndKeepsNothing) {
  ASSERT_TRUE(run("le", "abc<Enter>"));
  EXPECT_EQ(console.row(1), "abc");
  EXPECT_EQ(console.heard, Heard{});
  EXPECT_FALSE(run("le 5", "<Enter>"));
  EXPECT_FALSE(run("le mudo", "<Enter>"));
}

// Before any pointer report both variables get 0, and RATO TELA is accepted as well. Only
// successful cases have their values checked.
TEST_F(EngineTest, LeMouseGivesThePointerOrZeroBeforeAnyReport) {
  struct Case {
    std::string_view line;
    bool ok;
    std::string x, y;
  } cases[] = {
      {"LE MOUSE x y", true, "0", "0"},
      {"le rato tela x y", true, "0", "0"},
      {"LE MOUSE x", false, "-", "-"},
      {"LE MOUSE x y z", false, "0", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    setVar("x", "-");
    setVar("y", "-");
    EXPECT_EQ(exec(c.line), c.ok);
    if (c.ok) {
      EXPECT_EQ(var("x"), c.x);
      EXPECT_EQ(var("y"), c.y);
    }
  }
  // A reported pointer at 26, 56 goes into the $-named variables, which are read back as PX and
  // PY.
  console.pointer = TalkingConsole::PointerPosition{26, 56};
  ASSERT_TRUE(exec("LE MOUSE $px $py"));
  EXPECT_EQ(var("PX"), "26");
  EXPECT_EQ(var("PY"), "56");
}

}  // namespace
}  // namespace tamiral
