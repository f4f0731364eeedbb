// A paragraph through the whole text side with the committed rule files,
// compared with a checked-in line file. After a deliberate change of the
// rules or the stages, regenerate it:
//   build/tts_lines "$(cat tests/marilatts/paragraph.txt)" > tests/marilatts/paragraph.mbrola
#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "tests/support/temp_folder.h"
#include "text/cp1252.h"
#include "text/text.h"
#include "tts/marila_engine.h"

namespace tamiral {
namespace {

TEST(MarilaGolden, ParagraphGivesTheCheckedInLines) {
  std::unique_ptr<FileSystem> fs = makeLinuxFileSystem();
  std::string stem = std::string(TAMIRAL_MARILATTS_SOURCE) + "/portug.";
  MarilaEngine engine;
  ASSERT_TRUE(engine.load(*fs, {stem + "nrl", stem + "exc", stem + "abr", stem + "pro", stem + "dfn"}))
      << engine.engineMessage();
  std::string paragraph = contentsOf(std::string(TAMIRAL_MARILATTS_GOLDEN) + "/paragraph.txt");
  ASSERT_FALSE(paragraph.empty());
  std::vector<std::string> expected;
  forEachLine(contentsOf(std::string(TAMIRAL_MARILATTS_GOLDEN) + "/paragraph.mbrola"),
              [&](std::string_view line) { expected.emplace_back(line); });
  std::vector<std::string> actual;
  for (const std::string& line : engine.mbrolaLines(utf8ToCp1252(paragraph))) actual.push_back(cp1252ToUtf8(line));
  // forEachLine gives no line for the empty lines at the very end.
  while (!actual.empty() && actual.back().empty()) actual.pop_back();
  while (!expected.empty() && expected.back().empty()) expected.pop_back();
  for (size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
    ASSERT_EQ(actual[i], expected[i]) << "first difference at line " << i + 1;
  }
  EXPECT_EQ(actual.size(), expected.size());
}

}  // namespace
}  // namespace tamiral
