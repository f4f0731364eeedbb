/*
 * Checks that running a program from its compiled lines and running it from the line texts leave
 * the same visible state. run executes a program either way under a fake console and clock,
 * stepping as the run loop does, and gathers an Outcome; expectSameFromBothPaths runs it both ways
 * and compares each field. The tests feed this handwritten programs, a grid of every comparison,
 * and a thousand generated programs, and a last test checks which texts VariableStore reads as
 * numbers.
 */
#include "engine/compiled_line.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/file_system.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_console.h"
#include "text/cp1252.h"

namespace tamiral {
namespace {

// Everything a run leaves that a script or its user could see.
struct Outcome {
  std::string written;
  std::vector<std::string> spoken;
  std::vector<std::string> letters;
  std::vector<std::string> names;
  std::vector<std::string> named;
  // Where the run stopped: on an error or a stop this stays on the failing line, since run
  // advances only when neither flag is set.
  int currentLine = 0;
  bool errorFlag = false;
  bool stopRequested = false;
  std::vector<int32_t> callStack;
  bool operator==(const Outcome&) const = default;
};

// Runs lines as the run loop does, at most maxSteps of them, from the
// compiled forms or from the texts.
Outcome run(const std::vector<std::string>& lines, bool fromText, int maxSteps) {
  // A fresh runtime for each call, so the two paths share no variables, lists or console text; the
  // file system is the real one.
  FakeConsole console;
  FakeClock clock;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  Runtime rt(console, clock, *fs);
  resetEngine(rt);
  // With textOnly set each stored line runs from its text; with it clear, from its compiled form,
  // which is the path under test.
  rt.run.textOnly = fromText;
  int n = 0;
  // Lines get the numbers 1, 2, 3 in order, as a script's lines do.
  for (const std::string& line : lines) addScriptLine(rt, line, ++n);
  RunState& state = rt.run;
  // maxSteps bounds programs that never leave a loop, such as an ENQUANTO whose condition stays
  // true; both paths stop after the same count, so their states still compare.
  for (int steps = 0; steps < maxSteps && state.currentLine <= rt.program.lineCount() && !state.errorFlag &&
                      !state.stopRequested;
       ++steps) {
    executeStoredLine(rt, state.currentLine);
    // As in the run loop, the line advances only when it neither failed nor stopped.
    if (!state.errorFlag && !state.stopRequested) ++state.currentLine;
  }
  Outcome outcome;
  outcome.written = console.written;
  outcome.spoken = console.spoken;
  // Every single-letter variable from A to Z is read, set or not, so a difference in any of them
  // shows.
  for (char letter = 'A'; letter <= 'Z'; ++letter) outcome.letters.push_back(rt.vars.get(VariableStore::letterSlot(letter)));
  // Named variables are compared first by their registered names and then by value, so a name
  // registered on only one path also shows.
  outcome.names = rt.vars.registeredNames();
  for (const std::string& name : outcome.names) outcome.named.push_back(rt.vars.get(rt.vars.namedSlot(name)));
  outcome.currentLine = state.currentLine;
  outcome.errorFlag = state.errorFlag;
  outcome.stopRequested = state.stopRequested;
  outcome.callStack = state.callStack;
  return outcome;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// 400 steps covers the handwritten and generated programs; the comparison grid passes more.
void expectSameFromBothPaths(const std::vector<std::string>& lines, int maxSteps = 400) {
  // The program's text, one statement per line, is printed with any failure below.
  SCOPED_TRACE(joined(lines));
  Outcome compiled = run(lines, false, maxSteps);
  Outcome fromText = run(lines, true, maxSteps);
  EXPECT_EQ(compiled.written, fromText.written);
  EXPECT_EQ(compiled.spoken, fromText.spoken);
  EXPECT_EQ(compiled.letters, fromText.letters);
  EXPECT_EQ(compiled.names, fromText.names);
  EXPECT_EQ(compiled.named, fromText.named);
  EXPECT_EQ(compiled.currentLine, fromText.currentLine);
  EXPECT_EQ(compiled.errorFlag, fromText.errorFlag);
  EXPECT_EQ(compiled.stopRequested, fromText.stopRequested);
  EXPECT_EQ(compiled.callStack, fromText.callStack);
}

TEST(CompiledLineTest, LoopsAndNumbersGiveWhatTheTextGives) {
  // The forms the compiled lines read in advance, with the texts whose
  // numbers are not plain: "007", "+5", "-0", 32-bit wrapping, hex, long
  // digit strings and texts ending in digits.
  const std::vector<std::vector<std::string>> programs = {
      {"SEJA i 0", "ENQUANTO i < 10", "SOMA i 3", "FIM ENQUANTO", "ESCREVE i"},
      {"SEJA i \"007\"", "ENQUANTO i <= 9", "SOMA i 1", "ESCREVE i", "FIM ENQUANTO"},
      {"SEJA i \"+5\"", "SOMA i 1", "ESCREVE i", "SEJA j \"-0\"", "SOMA j 0", "ESCREVE j"},
      {"SEJA i 2147483646", "SOMA i 3", "ESCREVE i", "SE i < 0 ESCREVE \"negativo\"", "SE i == \"-2147483647\" ESCREVE \"igual\""},
      {"SEJA t \"abc9\"", "SOMA t 1", "ESCREVE t", "SEJA t \"x-9\"", "SOMA t 10", "ESCREVE t"},
      {"SEJA t \"99999999999\"", "SOMA t 1", "ESCREVE t"},
      {"SEJA a 10", "SE a = \"010\" ESCREVE \"mesmo valor\"", "SE a == \"010\" ESCREVE \"mesmo texto\"",
       "SE a > \"9\" ESCREVE \"maior\"", "SE a < \"0000000000000000000000011\" ESCREVE \"menor\""},
      {"SEJA a -5", "SE a < 3 ESCREVE \"menor\"", "SE a > \"-4\" ESCREVE \"texto maior\"", "SE a <> -5 ESCREVE \"dif\""},
      {"SEJA $Conta 0", "REPETE $k 4", "SOMA $conta $K", "FIM REPETE", "ESCREVE $CONTA", "ESCREVE $k"},
      {"SEJA n 3", "repete i n", "soma n 1", "fim   repete", "ESCREVE i", "ESCREVE n"},
      {"REPETE i \"0x3\"", "ESCREVE i", "FIM REPETE"},
      {"SEJA i \"abc\"", "REPETE i 2", "SEJA i \"x\"", "FIM REPETE"},
      {"SEJA a 5", "SE a > 3", "ESCREVE \"sim\"", "SENAO", "ESCREVE \"nao\"", "FIM SE", "SE a > 7", "ESCREVE \"x\"",
       std::string("SENÃO"_cp), "ESCREVE \"y\"", "FIM SE"},
      {"SEJA a 1", "SE a = 1 SE a < 2 SE \"x\" = \"X\" ESCREVE \"tres\"", "SE a = 1 FIM ENQUANTO", "ESCREVE \"depois\""},
      {"SEJA a 1", std::string("SE a = 1 * só um comentário"_cp), "SE a = 1 SOMAR a 1", "ESCREVE a"},
      {"SEJA a 4", "SOMA a 2 resto ignorado", "SUBTRAI a 1", "MULTIPLICA a -3", "DIVIDE a 2", "ESCREVE a", "DIVIDE a 0"},
      {"SEJA a 2147483647", "MULTIPLICA a 2", "ESCREVE a", "SEJA b -2147483648", "DIVIDE b -1", "ESCREVE b"},
      {"SEJA a 3", "SOMA a (a * 2)", "ENQUANTO (a - 1) > 0", "SUBTRAI a 4", "FIM ENQUANTO", "ESCREVE a"},
      {"SEJA a \"abc\"", "SE a *=* \"B\" ESCREVE 1", "SE a =* \"ab\" ESCREVE 2", "SE a *= \"bc\" ESCREVE 3",
       std::string("SE NÃO a = \"ABC\" ESCREVE 4"_cp), "SE nao a = \"abd\" ESCREVE 5", "SE a EM [nenhuma] ESCREVE 6"},
      {"SEJA $x 1", "ENQUANTO $x < 4", "SOMA $x 1", "SE $y < 1 SEJA $y $x", "FIM ENQUANTO", "ESCREVE $y"},
      {"LISTA [cores] CRIA", "LISTA [cores] ADICIONA \"azul\"", "LISTA [cores] ADICIONA \"007\"", "SEJA c \"AZUL\"",
       "SE c EM [cores] ESCREVE 1", "SE NAO c EM [cores] ESCREVE 2", "SE 7 EM [cores] ESCREVE 3",
       "SE NAO \"x\" EM [cores] ESCREVE 4", "SE NAO \"azul\" EM [cores] ESCREVE 5", "SE c EM [outra] ESCREVE 6"},
      {"SOMA", "ESCREVE \"nunca\""},
      {"SOMA a", "ESCREVE \"nunca\""},
      {"ENQUANTO a <", "ESCREVE \"nunca\""},
      {"SE 1 < 2 ENQUANTO 1 < 2", "ESCREVE \"nunca\""},
      {"FIM ENQUANTO"},
      {"FIM REPETE"},
      {"SEJA a 1", "ENQUANTO a < 3", "SOMA a 1", "FIM ENQUANTO extra", "ESCREVE a"},
  };
  // Each program runs on a new runtime, so none leaves state to the next.
  for (const std::vector<std::string>& program : programs) expectSameFromBothPaths(program);
}

TEST(CompiledLineTest, EveryComparisonOfNumbersGivesWhatTheTextGives) {
  // Numbers held as numbers, digit strings and texts, on both sides of each
  // operator, equal and apart.
  std::vector<std::string> lines = {"SEJA a 10", "SEJA b 9", "SOMA b 1", "SEJA c -10"};
  // b reaches 10 by SOMA and a by SEJA, so the same value arrives by two routes. 5 left operands,
  // 7 operators and 9 right operands give 315 conditions, each written plain and negated: 630
  // lines after the four setup lines.
  for (std::string left : {"a", "b", "c", "10", "\"010\""}) {
    for (std::string op : {"<", "<=", "=", ">=", ">", "<>", "=="}) {
      for (std::string right : {"9", "10", "\"010\"", "11", "-10", "c", "a", "\"1a\"", "99999999999999999999"}) {
        std::string condition = left + " " + op + " " + right;
        lines.push_back("SE " + condition + " ESCREVE \"" + condition + "\"");
        lines.push_back("SE NAO " + condition + " ESCREVE \"NAO " + condition + "\"");
      }
    }
  }
  // 10000 steps is far above the 634 lines, none of which loops, so every line runs.
  expectSameFromBothPaths(lines, 10000);
}

TEST(CompiledLineTest, GeneratedProgramsGiveWhatTheTextGives) {
  // A fixed seed makes the thousand programs the same on every run, so a failure repeats.
  std::mt19937 random(25);
  auto pick = [&](const std::vector<std::string>& options) { return options[random() % options.size()]; };
  const std::vector<std::string> variables = {"a", "b", "i", "$n", "$Nome", "$NOME", "$k_2"};
  // These are number texts that are not plain integers, the 32-bit limits and one past them, the
  // empty text, two quoted texts side by side, and expressions, which compiled conditions do not
  // take.
  const std::vector<std::string> literals = {"0",  "1",   "7",          "-3",          "007",  "\"+5\"",
                                             "\"-0\"", "-",  "2147483647", "-2147483648", "2147483648",
                                             "999999999999999999999",   "\"0x1F\"", "\"12\"", "\"abc\"", "\"\"",
                                             "\"a\"\"b\"", "\"9z\"", "(a+1)", "(b*2)", "($n - 3)"};
  const std::vector<std::string> operators = {"<", ">", "=", "<=", ">=", "<>", "==", "*=*", "=*", "*=", "em"};
  // Half the operands are variables and half literals.
  auto value = [&] { return random() % 2 ? pick(variables) : pick(literals); };
  auto condition = [&] {
    // About one condition in three is negated with NÃO.
    std::string negation = random() % 3 == 0 ? std::string("NÃO "_cp) : "";
    std::string op = pick(operators);
    // EM always names [lista], which every program creates in its first two lines, so membership
    // is tested against a real list of one item.
    if (op == "em") return negation + value() + " EM [lista]";
    return negation + value() + " " + op + " " + value();
  };
  auto simple = [&]() -> std::string {
    switch (random() % 9) {
      case 0: return "SEJA " + pick(variables) + " " + value();
      case 1: return "soma " + pick(variables) + " " + value();
      // One time in four, trailing words follow SOMA's operands, so both paths must treat them
      // alike.
      case 2: return "SOMA " + pick(variables) + " " + value() + (random() % 4 == 0 ? " resto" : "");
      case 3: return "SUBTRAI " + pick(variables) + " " + value();
      case 4: return "MULTIPLICA " + pick(variables) + " " + value();
      case 5: return "DIVIDE " + pick(variables) + " " + value();
      case 6: return "CONCATENA " + pick(variables) + " " + pick(literals);
      case 7: return "ESCREVE " + value();
      // Case 8 writes a stray FIM ENQUANTO, with no loop open, among plain commands.
      default: return "FIM ENQUANTO";
    }
  };
  auto line = [&]() -> std::string {
    // Cases 10 to 13 fall to simple, so plain commands make up four lines in fourteen.
    switch (random() % 14) {
      // One-line SE, single or nested, runs its command through the restricted path.
      case 0: return "SE " + condition() + " " + simple();
      case 1: return "SE " + condition() + " SE " + condition() + " " + simple();
      case 2: return "SE " + condition();
      case 3: return "SENAO";
      case 4: return "FIM SE";
      case 5: return "ENQUANTO " + condition();
      case 6: return "Fim Enquanto";
      case 7: return "REPETE " + pick(variables) + " " + value();
      case 8: return "FIM REPETE";
      case 9: return std::string("* comentário"_cp);
      default: return simple();
    }
  };
  // Each program is a list set up and then twelve random lines, which may leave blocks unbalanced;
  // both paths must then fail alike.
  for (int program = 0; program < 1000; ++program) {
    std::vector<std::string> lines = {"LISTA [lista] CRIA", "LISTA [lista] ADICIONA " + pick(literals)};
    for (int n = 0; n < 12; ++n) lines.push_back(line());
    expectSameFromBothPaths(lines);
    if (::testing::Test::HasFailure()) break;  // one program shows the fault
  }
}

TEST(VariableStoreTest, OnlyPlainlyWrittenIntegersCountAsNumbers) {
  struct Case {
    std::string text;
    std::optional<int32_t> number;
  } cases[] = {
      {"0", 0},           {"42", 42},         {"-7", -7},           {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN}, {"007", {}},  {"+5", {}},           {"-0", {}},
      {" 1", {}},         {"1 ", {}},         {"", {}},             {"-", {}},
      {"2147483648", {}}, {"-2147483649", {}}, {"0x1F", {}},         {"12345678901", {}},
  };
  VariableStore vars;
  // Each text is stored with set; number() gives a value only for the plain decimal text of a
  // 32-bit integer, and get() returns the text unchanged either way.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    vars.set(0, c.text);
    EXPECT_EQ(vars.number(0), c.number);
    EXPECT_EQ(vars.get(0), c.text);
  }
  // A number set as one reads back as its decimal text, and a change in
  // place through text() forgets it.
  vars.setNumber(1, -12);
  EXPECT_EQ(vars.number(1), -12);
  EXPECT_EQ(vars.get(1), "-12");
  // Appending "5" makes "-125", again a plain integer, so number() reads -125; appending "x" then
  // leaves none.
  vars.text(1) += "5";
  EXPECT_EQ(vars.number(1), -125);
  vars.text(1) += "x";
  EXPECT_EQ(vars.number(1), std::nullopt);
}

}  // namespace
}  // namespace tamiral
