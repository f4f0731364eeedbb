/*
 * Table-driven checks of the stress finder and the unstressed-word test. Every case is written in
 * UTF-8 and converted to Windows-1252 first, so accented letters reach the code under test as
 * single bytes.
 */
#include "tts/marila_stress.h"

#include <gtest/gtest.h>

#include "text/cp1252.h"

namespace tamiral {
namespace {

TEST(MarilaStress, PositionOfTheStressedLetter) {
  struct Case {
    std::string_view word;
    size_t position;
  };
  const Case cases[] = {
      {"casa", 2},   {"casas", 2},  {"falam", 2}, {"homem", 2},  {"amor", 3},  {"papel", 4},   {"jardim", 5},
      {"urubu", 5},  {"café", 4},   {"ônibus", 1}, {"dia", 2},   {"pai", 2},   {"aqui", 4},    {"água", 1},
      {"régua", 2},  {"rua", 2},    {"pague", 2},  {"bcd", 0},   {"CASA", 2},  {"ÔNIBUS", 1},  {"lingüiça", 6},
      {"quase", 3},  {"s", 0},      {"", 0},       {"guia", 3},  {"leem", 2}};
  for (const Case& c : cases) EXPECT_EQ(stressPosition(utf8ToCp1252(c.word)), c.position) << c.word;
}

TEST(MarilaStress, UnstressedWords) {
  for (std::string_view word : {"POR", "DAS", "DOS", "COM", "NÃO", "SIM", "DE", "O", ""}) {
    EXPECT_TRUE(isUnstressedWord(utf8ToCp1252(word))) << word;
  }
  // MAS has three letters and is not in the list. nÃO is expected to keep its stress because its
  // lower-case n means the word was not upper-cased, as the function's input must be.
  for (std::string_view word : {"CASA", "MAS", "PORTA", "nÃO"}) EXPECT_FALSE(isUnstressedWord(utf8ToCp1252(word))) << word;
}

}  // namespace
}  // namespace tamiral
