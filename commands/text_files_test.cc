/*
 * Tests ABRE, FECHA, CHECA and the handle forms of ESCREVE and LE in a scratch folder; names
 * beginning "@/" name files in it, as the paths in the error messages show. The tests cover
 * reading to the end, over-long lines, writing and appending with CR LF, error messages, status
 * codes for the wrong direction, reopening a handle, files left open at the end of a run, name
 * case and accents, and a file system that cannot take a write.
 */
#include "commands/text_files.h"

#include <gtest/gtest.h>


#include "text/cp1252.h"
#include "tests/support/scratch_fixture.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/temp_folder.h"

namespace tamiral {
namespace {

using TextFileTest = ScratchFolderTest;

TEST_F(TextFileTest, ReadingLoopEndsWithStatusOne) {
  folder.write("tres.txt", "um\r\ndois\nsem fim");
  ASSERT_TRUE(run("ABRE #1 \"@/tres.txt\""));
  std::vector<std::pair<std::string, std::string>> seen;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(exec("LE #1 x"));
    ASSERT_TRUE(exec("CHECA c"));
    seen.emplace_back(var("x"), var("c"));
  }
  // CR LF and LF are both stripped, and the last line is read without its line end. The fourth
  // read gives "" with status 1.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                      {"um", "0"}, {"dois", "0"}, {"sem fim", "0"}, {"", "1"}}));
  EXPECT_TRUE(exec("FECHA #1"));
}

// A line longer than the longest text fails its read and is skipped; the
// next line reads as usual. A file that never ends a line fails every read
// instead of growing one variable without bound.
TEST_F(TextFileTest, OverLongLinesFailTheirReadAndAreSkipped) {
  // The 20 MiB middle line is longer than any text, as its status 100 shows. The read after it
  // gets "depois". /dev/zero has no line end, so every read from it fails with 100.
  folder.write("longa.txt", "antes\n" + std::string(20 << 20, 'a') + "\r\ndepois\n");
  ASSERT_TRUE(run("ABRE #1 \"@/longa.txt\""));
  ASSERT_TRUE(run("ABRE #2 \"/dev/zero\""));
  std::vector<std::pair<std::string, std::string>> seen;
  for (std::string_view read : {"LE #1 x", "LE #1 x", "LE #1 x", "LE #1 x", "LE #2 x", "LE #2 x"}) {
    ASSERT_TRUE(exec(read));
    ASSERT_TRUE(exec("CHECA c"));
    seen.emplace_back(var("x"), var("c"));
  }
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                      {"antes", "0"}, {"", "100"}, {"depois", "0"}, {"", "1"}, {"", "100"}, {"", "100"}}));
}

TEST_F(TextFileTest, WritingJoinsValuesAndEndsLinesWithCrLf) {
  setVar("XX", "meio");
  ASSERT_TRUE(run("ABRE #1 \"@/saida.txt\" &"));
  for (std::string_view line : {"ESCREVE #1 \"a\" $xx \"b\"", "ESCREVE #1 \"c\" &", "ESCREVE #1 \"d\"", "ESCREVE #1",
                                "ESCREVE #12 \"x\"", "ESCREVE #1 &"}) {
    ASSERT_TRUE(exec(line)) << line;
  }
  ASSERT_TRUE(exec("FECHA #1"));
  // "c" & leaves the line open, so "d" joins it. $xx reads the variable set as XX. "#12" writes
  // "2x" to handle 1, and "ESCREVE #1" and "ESCREVE #1 &" each write an empty line.
  EXPECT_EQ(contentsOf(path("saida.txt")), "ameiob\r\ncd\r\n\r\n2x\r\n\r\n");
}

TEST_F(TextFileTest, AppendCreatesOrExtends) {
  ASSERT_TRUE(run("ABRE #2 \"@/novo.txt\" &"));
  ASSERT_TRUE(exec("ESCREVE #2 \"primeira\""));
  ASSERT_TRUE(exec("FECHA #2"));
  // The trailing mark is accepted directly after the closing quote.
  ASSERT_TRUE(run("ABRE #2 \"@/novo.txt\"&"));
  ASSERT_TRUE(exec("ESCREVE #2 \"segunda\""));
  ASSERT_TRUE(exec("FECHA #2"));
  EXPECT_EQ(contentsOf(path("novo.txt")), "primeira\r\nsegunda\r\n");
}

TEST_F(TextFileTest, HandleErrors) {
  folder.write("a.txt", "x\n");
  struct Case {
    std::string line;
    bool ok;
    std::string written;
  } cases[] = {
      {"ABRE #1 \"@/falta.txt\"", false, "Erro na abertura do arquivo " + path("falta.txt") + "\n"},
      {"ABRE #1 \"\"", false, "Erro na abertura do arquivo \n"},
      {"ABRE #12 \"@/a.txt\"", false, "Erro na abertura do arquivo \n"},
      {"ABRE #1 \"@/pasta/que/falta.txt\" &", false,
       "Erro na abertura do arquivo " + path("pasta/que/falta.txt") + "\n"},
      {"ESCREVE #3 \"x\"", false, "Erro no processamento de arquivo\n"},
      {"ESCREVE #x", false, "Erro no processamento de arquivo\n"},
      {"LE #3 x", false, "Erro no processamento de arquivo\n"},
      {"LE #1", false, "Erro no processamento de arquivo\n"},
      {"FECHA #4", true, ""},
      {"FECHA 4", false, "Erro no fechamento do arquivo\n"},
      {"CHECA c x", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    console.written.clear();
    // Each case checks both whether the line succeeds and the exact console output. FECHA #4 on an
    // unused handle succeeds silently, and CHECA with an extra word fails silently.
    EXPECT_EQ(run(c.line), c.ok);
    EXPECT_EQ(console.written, c.written);
  }
}

TEST_F(TextFileTest, WrongDirectionGivesAStatusNotAFailure) {
  folder.write("a.txt", "linha\n");
  ASSERT_TRUE(run("ABRE #1 \"@/a.txt\""));
  // Writing to a read handle and reading from an append handle both succeed with a non-zero
  // status. x is left empty and a.txt is untouched.
  ASSERT_TRUE(exec("ESCREVE #1 \"x\""));
  EXPECT_NE(rt.run.ioStatus, 0);
  ASSERT_TRUE(run("ABRE #2 \"@/b.txt\" &"));
  ASSERT_TRUE(exec("LE #2 x"));
  EXPECT_NE(rt.run.ioStatus, 0);
  EXPECT_EQ(var("x"), "");
  EXPECT_EQ(contentsOf(path("a.txt")), "linha\n");
}

TEST_F(TextFileTest, ReopeningAHandleWritesOutWhatItHeld) {
  ASSERT_TRUE(run("ABRE #1 \"@/primeiro.txt\" &"));
  ASSERT_TRUE(exec("ESCREVE #1 \"guardado\""));
  // Reopening the handle writes out the buffered line, so the read that follows finds it.
  ASSERT_TRUE(run("ABRE #1 \"@/primeiro.txt\""));
  ASSERT_TRUE(exec("LE #1 x"));
  EXPECT_EQ(var("x"), "guardado");
}

TEST_F(TextFileTest, TheEndOfTheRunWritesOutOpenFiles) {
  ASSERT_TRUE(run("ABRE #5 \"@/aberto.txt\" &"));
  ASSERT_TRUE(exec("ESCREVE #5 \"sem fecha\""));
  addScriptLine(rt, "SEJA a 1", 1);
  runScript(rt);
  // runScript writes out the file still open on handle 5.
  EXPECT_EQ(contentsOf(path("aberto.txt")), "sem fecha\r\n");
}

TEST_F(TextFileTest, NamesWithSpacesAndMixedCase) {
  ASSERT_TRUE(run(std::string("ABRE #1 \"@/Nome Com Espaços.txt\" &"_cp)));
  ASSERT_TRUE(exec("ESCREVE #1 \"linha\""));
  ASSERT_TRUE(exec("FECHA #1"));
  ASSERT_TRUE(run(std::string("ABRE #2 \"@/nome com ESPAÇOS.TXT\""_cp)));
  ASSERT_TRUE(exec("LE #2 x"));
  EXPECT_EQ(var("x"), "linha");
  // The second ABRE finds the file despite different case. BUSCA with * and ? returns the name as
  // it was created.
  ASSERT_TRUE(run("BUSCA f \"@/nome com*.t?t\""));
  EXPECT_EQ(var("f"), "Nome Com Espaços.txt"_cp);
}

TEST_F(TextFileTest, AccentedNamesAreUtf8OnDisk) {
  // The script text is CP-1252 through _cp, while path() takes the name as spelled in this UTF-8
  // source.
  ASSERT_TRUE(run(std::string("ABRE #1 \"@/ação.txt\" &"_cp)));
  ASSERT_TRUE(exec("ESCREVE #1 \"ok\""));
  ASSERT_TRUE(exec("FECHA #1"));
  EXPECT_EQ(contentsOf(path("ação.txt")), "ok\r\n");
}

class FullDiskTest : public ::testing::Test {
 protected:
  FakeConsole console;
  FakeClock clock;
  FaultyFileSystem fs{10};
  Runtime rt{console, clock, fs};
  TempFolder folder;
};

TEST_F(FullDiskTest, AWriteThatDoesNotFitIsReportedOnClose) {
  resetEngine(rt);
  std::string open = "ABRE #1 \"" + folder.path() + "/cheio.txt\" &";
  ASSERT_TRUE(executeLine(rt, open, false));
  // The 40 characters stay in the write buffer, so ESCREVE succeeds and the lost write shows when
  // FECHA writes it out.
  ASSERT_TRUE(executeLine(rt, "ESCREVE #1 \"" + std::string(40, 'x') + "\"", false));
  EXPECT_FALSE(executeLine(rt, "FECHA #1", false));
  EXPECT_EQ(console.written, "Erro no fechamento do arquivo\n");
}

TEST_F(FullDiskTest, AFlushedWriteThatDoesNotFitSetsTheStatus) {
  resetEngine(rt);
  ASSERT_TRUE(executeLine(rt, "ABRE #1 \"" + folder.path() + "/cheio.txt\" &", false));
  // Here the failed write already shows in the status after ESCREVE, before any FECHA.
  ASSERT_TRUE(executeLine(rt, "ESCREVE #1 \"" + std::string(40, 'x') + "\" &", false));
  EXPECT_NE(rt.run.ioStatus, 0);
}

}  // namespace
}  // namespace tamiral
