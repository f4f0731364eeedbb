// The committed rule files: every letter read, phonemes of one set, and two
// checked-in results to compare with: a paragraph through the whole text
// side, and 100 sentences normalized. After a deliberate change of the
// rules or the stages, regenerate them:
//   build/tts_lines "$(cat tests/marilatts/paragraph.txt)" > tests/marilatts/paragraph.mbrola
//   while IFS= read -r l; do build/tts_lines --normalized "$l"; done
//     < tests/marilatts/sentences.txt > tests/marilatts/sentences.normalized
// (the last two lines are one command).
#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "tests/support/temp_folder.h"
#include "text/cp1252.h"
#include "text/text.h"
#include "tts/marila_engine.h"

namespace tamiral {
namespace {

class MarilaData : public ::testing::Test {
 protected:
  void SetUp() override {
    std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
    std::string stem = std::string(TAMIRAL_MARILATTS_SOURCE) + "/portug.";
    ASSERT_TRUE(engine.load(*fs, {stem + "nrl", stem + "exc", stem + "abr", stem + "pro", stem + "dfn"}))
        << engine.engineMessage();
    ASSERT_TRUE(engine.messages().empty()) << engine.messages()[0];
  }
  MarilaEngine engine;
};

// Every letter the normalization keeps has a rule, in every position, so
// none is dropped without a sound (H alone is silent by its rule).
TEST_F(MarilaData, EveryLetterHasARule) {
  for (int code = 1; code < 256; ++code) {
    char letter = upperPtChar(static_cast<char>(code));
    if (!isMarilaLetter(letter)) continue;
    for (std::string word : {std::string(1, letter), "A" + std::string(1, letter) + "A", std::string("SS") + letter}) {
      Lines lines;
      EXPECT_EQ(engine.rules.apply(word, 0, lines), 0u) << word;
    }
  }
}

// The phonemes the rules write are the ones the prosody file times and the
// diphone list pairs.
TEST_F(MarilaData, RulesWriteOnlyPhonemesOfTheSet) {
  Lines lines;
  for (const char* word : {"CASA", "MÃE", "CHUVA", "FILHO", "SONHO", "TIA", "DIA", "CARRO", "MAR", "LUZ", "QUEIJO",
                           "BEM", "PÃO", "AÇÚCAR", "EXAME", "TÁXI", "ÔNIBUS", "PÉ", "PÓ", "JANELA", "GOSTOSA", "SOL",
                           "UM", "SIM", "BOM", "ANTES", "ÁGUA", "NHOQUE", "WEB", "KIWI", "YOGA", "ÑU"}) {
    engine.rules.apply(word, 1, lines);
  }
  for (const std::string& line : lines) {
    std::string_view name = line;
    if (!name.empty() && name[0] == '>') name.remove_prefix(1);
    if (!name.empty() && name[0] == '\xA8') name.remove_prefix(1);
    if (name.empty()) continue;
    EXPECT_TRUE(engine.diphones.has(name, "_")) << name;
    EXPECT_TRUE(engine.prosody.listsDuration(name)) << name;
  }
}

TEST_F(MarilaData, ParagraphGivesTheCheckedInLines) {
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

// Dates, money, times, ordinals, telephone numbers, percentages,
// abbreviations, addresses and e-mail, one sentence a line.
TEST_F(MarilaData, SentencesNormalizeAsCheckedIn) {
  std::vector<std::string> sentences, expected;
  forEachLine(contentsOf(std::string(TAMIRAL_MARILATTS_GOLDEN) + "/sentences.txt"),
              [&](std::string_view line) { sentences.emplace_back(line); });
  forEachLine(contentsOf(std::string(TAMIRAL_MARILATTS_GOLDEN) + "/sentences.normalized"),
              [&](std::string_view line) { expected.emplace_back(line); });
  ASSERT_EQ(sentences.size(), 100u);
  ASSERT_EQ(expected.size(), sentences.size());
  for (size_t i = 0; i < sentences.size(); ++i) {
    EXPECT_EQ(cp1252ToUtf8(engine.stages(utf8ToCp1252(sentences[i])).normalized), expected[i]) << sentences[i];
  }
}

}  // namespace
}  // namespace tamiral
