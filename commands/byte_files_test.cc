/*
 * Tests of the byte-file commands through the engine: ESCREVEBYTE and LEBYTE gather bytes in
 * rt.byteFiles.buffer, CRIABIN opens the one output file, GRAVABYTES moves the buffer into it and
 * FECHABIN closes it. The buffer does not depend on the file, so bytes may be gathered before a
 * file exists. A second fixture runs over a file system that can run out of room and fail closes,
 * to check what stays in the buffer and that no file is left open.
 */
#include "commands/byte_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "text/cp1252.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/temp_folder.h"

namespace tamiral {
namespace {

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

class ByteFileTest : public EngineTest {
 protected:
  // Joins a name onto the test's temporary folder without creating anything.
  std::string path(std::string_view name) const { return folder.path() + "/" + std::string(name); }
  const std::string& buffer() const { return rt.byteFiles.buffer; }

  TempFolder folder;
};

// GRAVABYTES empties the buffer only once all of it is written; with an empty buffer it succeeds
// without writing, and once the file is closed it fails again.
TEST_F(ByteFileTest, BytesGatheredBeforeAndAfterOpeningAreWrittenInOrder) {
  const std::string out = path("out.bin");
  ASSERT_TRUE(exec("ESCREVEBYTE \"AB\""));  // no byte file needed yet
  ASSERT_TRUE(exec("CRIABIN " + quoted(out)));
  ASSERT_TRUE(exec("GRAVABYTES"));
  EXPECT_EQ(buffer(), "");
  ASSERT_TRUE(exec("ESCREVEBYTE \"C\""));
  ASSERT_TRUE(exec("GRAVABYTES"));
  ASSERT_TRUE(exec("GRAVABYTES"));  // nothing gathered: nothing written
  ASSERT_TRUE(exec("FECHABIN"));
  EXPECT_EQ(contentsOf(out), "ABC");
  EXPECT_FALSE(exec("FECHABIN"));
  EXPECT_FALSE(exec("GRAVABYTES"));
  EXPECT_EQ(console.written, "");
}

// cmdCriaBin refuses a name that is already a file and refuses while a file is open, so the
// existing file keeps its text and second.bin never appears.
TEST_F(ByteFileTest, CriaBinMakesOnlyNewFilesAndOneAtATime) {
  const std::string existing = folder.write("old.bin", "keep");
  EXPECT_FALSE(exec("CRIABIN " + quoted(existing)));
  EXPECT_EQ(contentsOf(existing), "keep");
  EXPECT_FALSE(exec("CRIABIN"));
  EXPECT_FALSE(exec("CRIABIN " + quoted(path("missing/x.bin"))));
  EXPECT_FALSE(exec("GRAVABYTES"));  // none of those opened anything

  const std::string first = path("first.bin"), second = path("second.bin");
  ASSERT_TRUE(exec("CRIABIN " + quoted(first)));
  EXPECT_FALSE(exec("CRIABIN " + quoted(second)));
  EXPECT_FALSE(std::filesystem::exists(second));
  ASSERT_TRUE(exec("ESCREVEBYTE \"x\""));
  ASSERT_TRUE(exec("GRAVABYTES"));
  ASSERT_TRUE(exec("FECHABIN"));
  EXPECT_EQ(contentsOf(first), "x");
  EXPECT_EQ(console.written, "");
}

// Without an open file GRAVABYTES fails before touching the buffer, so the gathered bytes wait for
// a later file.
TEST_F(ByteFileTest, GravaBytesWithoutAFileFailsAndKeepsTheBytes) {
  ASSERT_TRUE(exec("ESCREVEBYTE \"xy\""));
  EXPECT_FALSE(exec("GRAVABYTES"));
  EXPECT_FALSE(exec("FECHABIN"));
  EXPECT_EQ(buffer(), "xy");
}

// The buffer starts as "<" in each case so added bytes show; only the first value is taken, "0065"
// stays text, and a value that fails to read adds nothing.
TEST_F(ByteFileTest, EscreveByteAppendsTheBytesOfOneValue) {
  setVar("v", std::string("\xE9\x00\x01", 3));
  struct Case {
    std::string_view line;
    bool ok;
    std::string added;
  } cases[] = {
      {"ESCREVEBYTE \"ab\"", true, "ab"},
      {"ESCREVEBYTE \"\"", true, ""},
      {"ESCREVEBYTE \"a\" \"b\"", true, "a"},  // what follows the value is ignored
      {"ESCREVEBYTE v", true, std::string("\xE9\x00\x01", 3)},
      {"ESCREVEBYTE 0065", true, "0065"},
      {"ESCREVEBYTE (2*3)", true, "6"},
      {"ESCREVEBYTE", false, ""},
      {"ESCREVEBYTE (1/0)", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    rt.byteFiles.buffer = "<";
    EXPECT_EQ(exec(c.line), c.ok);
    EXPECT_EQ(buffer(), "<" + c.added);
  }
}

// From is included and to is not, but equal ends take one byte (wanted = max(to-from, 1)); the
// count is cut at the file's end, so 10..20 on 15 bytes gives 5; an offset at or past the end, to
// below from, or a negative from fails.
TEST_F(ByteFileTest, LeByteAppendsARangeOfTheFile) {
  const std::string file = folder.write("fifteen.bin", "0123456789ABCDE");
  struct Case {
    std::string_view from, to;
    bool ok;
    std::string_view added;
  } cases[] = {
      {"0", "4", true, "0123"},  // to is not included
      {"4", "4", true, "4"},     // equal ends take one byte
      {"14", "14", true, "E"},
      {"10", "20", true, "ABCDE"},  // cut short by the end of the file
      {"\"0xA\"", "\"$C\"", true, "AB"},  // hexadecimal
      {"\" 1\"", "3", true, "12"},  // leading blanks are allowed
      {"5", "4", false, ""},
      {"15", "15", false, ""},  // at the end
      {"20", "30", false, ""},
      {"-1", "3", false, ""},
      {"-3", "-1", false, ""},
      {"x", "4", false, ""},
      {"0", "\"\"", false, ""},
      {"1.5", "4", false, ""},
  };
  for (const Case& c : cases) {
    std::string line = "LEBYTE " + quoted(file) + " " + std::string(c.from) + " " + std::string(c.to);
    SCOPED_TRACE(line);
    rt.byteFiles.buffer = "<";
    EXPECT_EQ(exec(line), c.ok);
    EXPECT_EQ(buffer(), "<" + std::string(c.added));
  }
  // A missing file, a missing third number, a folder and no arguments all fail with the buffer
  // unchanged.
  for (std::string line : {"LEBYTE " + quoted(path("none.bin")) + " 0 4", "LEBYTE " + quoted(file) + " 0",
                           "LEBYTE " + quoted(folder.path()) + " 0 4", std::string("LEBYTE")}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(exec(line));
    EXPECT_EQ(buffer(), "<");
  }
  EXPECT_EQ(console.written, "");
}

// Control bytes, 0xFF and CR LF pass through unchanged; LEBYTE f 4 100 is cut to the 6 bytes left
// after offset 4.
TEST_F(ByteFileTest, PiecesOfAFileCopyThroughTheBuffer) {
  const std::string source = folder.write("in.bin", std::string("\x00\xFF\r\n\x1A tail", 10));
  const std::string copy = path("copy.bin");
  setVar("f", source);
  RunOutcome outcome = runLines({"CRIABIN \"" + copy + "\"", "LEBYTE f 0 4", "GRAVABYTES", "LEBYTE f 4 100",
                                 "GRAVABYTES", "FECHABIN"});
  EXPECT_EQ(outcome, RunOutcome::kEnded);
  EXPECT_EQ(contentsOf(copy), contentsOf(source));
}

// A sparse file of exactly 2^27 bytes can be read at its last offset; one byte more makes its size
// exceed the limit, and LEBYTE fails without adding.
TEST_F(ByteFileTest, LeByteReadsFilesUpTo128MiB) {
  const std::string big = folder.write("big.bin", "");
  std::filesystem::resize_file(big, std::uintmax_t{1} << 27);  // sparse: reads as zeros
  ASSERT_TRUE(exec("LEBYTE " + quoted(big) + " 134217727 134217727"));
  EXPECT_EQ(buffer(), std::string(1, '\0'));
  std::filesystem::resize_file(big, (std::uintmax_t{1} << 27) + 1);
  EXPECT_FALSE(exec("LEBYTE " + quoted(big) + " 0 1"));
  EXPECT_EQ(buffer(), std::string(1, '\0'));
}

// fitsInBuffer allows more <= 134217730 - size: at kLimit-1 two bytes fail and one fits, and at
// kLimit an empty value still fits, while LEBYTE refuses outright.
TEST_F(ByteFileTest, TheBufferStopsAt134217730Bytes) {
  constexpr size_t kLimit = 134217730;
  const std::string file = folder.write("small.bin", "0123456789");
  rt.byteFiles.buffer.assign(kLimit - 1, 'x');
  EXPECT_FALSE(exec("ESCREVEBYTE \"ab\""));
  EXPECT_EQ(buffer().size(), kLimit - 1);
  EXPECT_TRUE(exec("ESCREVEBYTE \"a\""));
  EXPECT_EQ(buffer().size(), kLimit);
  EXPECT_TRUE(exec("ESCREVEBYTE \"\""));
  EXPECT_FALSE(exec("LEBYTE " + quoted(file) + " 0 1"));

  // Below 2^27 bytes LEBYTE reads, but only what still fits.
  rt.byteFiles.buffer.resize((size_t{1} << 27) - 1);
  // At 2^27-1 bytes three remain: 0..4 wants 4 and fails whole, 0..3 wants 3 and fills to kLimit.
  EXPECT_FALSE(exec("LEBYTE " + quoted(file) + " 0 4"));
  EXPECT_EQ(buffer().size(), (size_t{1} << 27) - 1);
  EXPECT_TRUE(exec("LEBYTE " + quoted(file) + " 0 3"));
  EXPECT_EQ(buffer().size(), kLimit);
  EXPECT_EQ(buffer().substr(kLimit - 4), "x012");
  // At exactly 2^27 bytes two more would fit, but cmdLeByte's check on the buffer's size rejects
  // the call first.
  rt.byteFiles.buffer.resize(size_t{1} << 27);
  EXPECT_FALSE(exec("LEBYTE " + quoted(file) + " 0 1"));
}

TEST_F(ByteFileTest, LimpaBytesDropsWhatWasGathered) {
  const std::string out = path("out.bin");
  ASSERT_TRUE(exec("ESCREVEBYTE \"abc\""));
  // LIMPABYTES ignores its argument; only bytes gathered after it reach the file.
  ASSERT_TRUE(exec("LIMPABYTES agora"));
  ASSERT_TRUE(exec("ESCREVEBYTE \"d\""));
  ASSERT_TRUE(exec("CRIABIN " + quoted(out)));
  ASSERT_TRUE(exec("GRAVABYTES"));
  ASSERT_TRUE(exec("FECHABIN"));
  EXPECT_EQ(contentsOf(out), "d");
}

TEST_F(ByteFileTest, TheBufferAndTheOpenFileOutliveAReset) {
  const std::string out = path("out.bin");
  ASSERT_TRUE(exec("ESCREVEBYTE \"a\""));
  ASSERT_TRUE(exec("CRIABIN " + quoted(out)));
  // resetEngine leaves rt.byteFiles alone, so the open file and its pending byte survive.
  resetEngine(rt);
  ASSERT_TRUE(exec("GRAVABYTES"));
  ASSERT_TRUE(exec("FECHABIN"));
  EXPECT_EQ(contentsOf(out), "a");
}

// Over a file system whose disk fills up and whose closes can fail.
class ByteFileFaultTest : public ::testing::Test {
 protected:
  ByteFileFaultTest() { resetEngine(rt); }
  bool exec(const std::string& line) { return executeLine(rt, line, false); }
  std::string path(std::string_view name) const { return folder.path() + "/" + std::string(name); }

  TempFolder folder;
  FakeConsole console;
  FakeClock clock;
  FaultyFileSystem fs{2};
  // Declared last: members are built in order, so the console, clock and file system rt refers to
  // exist first, and rt is destroyed before them.
  Runtime rt{console, clock, fs};
};

// The first write takes only "AB"; cmdGravaBytes erases just the written prefix, so once room is
// freed the retry writes "CDE" and the file holds each byte once.
TEST_F(ByteFileFaultTest, AFullDiskFailsGravaBytesAndKeepsWhatDidNotFit) {
  const std::string out = path("out.bin");
  ASSERT_TRUE(exec("ESCREVEBYTE \"ABCDE\""));
  ASSERT_TRUE(exec("CRIABIN " + quoted(out)));
  EXPECT_FALSE(exec("GRAVABYTES"));  // short write
  EXPECT_EQ(rt.byteFiles.buffer, "CDE");
  EXPECT_FALSE(exec("GRAVABYTES"));  // no room at all
  EXPECT_EQ(rt.byteFiles.buffer, "CDE");
  fs.setFreeBytes(100);
  ASSERT_TRUE(exec("GRAVABYTES"));
  EXPECT_EQ(rt.byteFiles.buffer, "");
  ASSERT_TRUE(exec("FECHABIN"));
  EXPECT_EQ(contentsOf(out), "ABCDE");
  EXPECT_EQ(console.written, "");
}

// cmdFechaBin moves the file out of the state before closing it, so a failed close still leaves no
// file open and a new CRIABIN is allowed.
TEST_F(ByteFileFaultTest, AFailedCloseFailsFechaBinButTheFileIsClosed) {
  fs.setFailingCloses(true);
  ASSERT_TRUE(exec("CRIABIN " + quoted(path("a.bin"))));
  EXPECT_FALSE(exec("FECHABIN"));
  EXPECT_EQ(fs.openFiles(), 0);
  EXPECT_FALSE(exec("FECHABIN"));
  EXPECT_TRUE(exec("CRIABIN " + quoted(path("b.bin"))));
}

// The ranges fail at different steps, some before the file is opened and some after; the
// unique_ptr in cmdLeByte closes the file on every return.
TEST_F(ByteFileFaultTest, LeByteClosesTheFileWhateverHappens) {
  const std::string file = folder.write("f.bin", "0123456789");
  for (std::string_view range : {"0 4", "4 4", "5 4", "20 30", "-1 2", "0 x"}) {
    SCOPED_TRACE(range);
    exec("LEBYTE " + quoted(file) + " " + std::string(range));
    EXPECT_EQ(fs.openFiles(), 0);
  }
}

// Destroying a Runtime with a byte file still open closes that file; the bytes GRAVABYTES wrote
// remain.
TEST_F(ByteFileFaultTest, TheOpenByteFileIsClosedWithTheRuntime) {
  fs.setFreeBytes(100);
  const std::string out = path("out.bin");
  {
    Runtime other{console, clock, fs};
    ASSERT_TRUE(executeLine(other, "CRIABIN " + quoted(out), false));
    ASSERT_TRUE(executeLine(other, "ESCREVEBYTE \"z\"", false));
    ASSERT_TRUE(executeLine(other, "GRAVABYTES", false));
    EXPECT_EQ(fs.openFiles(), 1);
  }
  EXPECT_EQ(fs.openFiles(), 0);
  EXPECT_EQ(contentsOf(out), "z");
}

}  // namespace
}  // namespace tamiral
