/*
 * Tests for the LISTA command, run through the engine fixture: exec reports whether a line
 * succeeded, and var reads a variable afterwards. They cover adding, reading, counting and
 * deleting items; exact matching of bracketed list names; rejection of malformed subcommands; the
 * cap on the number of lists; and that lists last across lines until the engine is reset.
 */
#include "commands/lists.h"

#include <gtest/gtest.h>

#include "text/cp1252.h"
#include "tests/support/engine_fixture.h"

namespace tamiral {
namespace {

class ListTest : public EngineTest {};

TEST_F(ListTest, ItemsAreAddedReadCountedAndDeleted) {
  // The word "resto" after ADICIONA "y" does not make the line fail, and the lowercase "lista" is
  // accepted. With "x" and "y" added, ITEM 1 gives "y", so items count from 0, and TAMANHO gives
  // 2.
  for (std::string_view line : {"LISTA [a] CRIA", "LISTA [a] ADICIONA \"x\"", "LISTA [a] ADICIONA \"y\" resto",
                                "lista [a] item 1 v", "LISTA [a] TAMANHO n"}) {
    ASSERT_TRUE(exec(line)) << line;
  }
  EXPECT_EQ(var("v"), "y");
  EXPECT_EQ(var("n"), "2");
  EXPECT_FALSE(exec("LISTA [a] ITEM 2 v"));
  EXPECT_FALSE(exec("LISTA [a] ITEM -1 v"));
  // DELETA "X" removes the item "x", so items match without regard to case. A second DELETA finds
  // nothing and fails, and "y" moves down to index 0.
  EXPECT_TRUE(exec("LISTA [a] DELETA \"X\""));
  EXPECT_FALSE(exec("LISTA [a] DELETA \"X\""));
  ASSERT_TRUE(exec("LISTA [a] ITEM 0 v"));
  EXPECT_EQ(var("v"), "y");
}

TEST_F(ListTest, NamesAreExactAndMayHoldSpaces) {
  ASSERT_TRUE(exec("LISTA [minha lista] CRIA"));
  EXPECT_TRUE(exec("LISTA [minha lista] TAMANHO n"));
  ASSERT_TRUE(exec("LISTA [a] CRIA"));
  // List names must match exactly, so [A] does not find [a].
  EXPECT_FALSE(exec("LISTA [A] TAMANHO n"));
}

TEST_F(ListTest, BadSyntaxFails) {
  ASSERT_TRUE(exec("LISTA [a] CRIA"));
  for (std::string_view line : {"LISTA [a] CRIAR", "LISTA [b] CRIA agora", "LISTA [a] APAGA tudo", "LISTA [a]",
                                "LISTA a CRIA", "LISTA [a] LIMPA", "LISTA [nada] TAMANHO n", "LISTA [a] ITEM x v",
                                "LISTA [a] TAMANHO", "LISTA [nada] APAGA", "LISTA [a] ADICIONA"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(exec(line));
  }
}

TEST_F(ListTest, TwentyListsAtMost) {
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(exec("LISTA [l" + std::to_string(i) + "] CRIA"));
  // The 21st list is refused with the limit message. Deleting [l3] frees a slot for [l20], and
  // creating [l20] again then fails with the "already exists" message.
  EXPECT_FALSE(exec("LISTA [l20] CRIA"));
  EXPECT_EQ(console.written, "Muitas listas no programa (máximo 20)\n"_cp);
  ASSERT_TRUE(exec("LISTA [l3] APAGA"));
  EXPECT_TRUE(exec("LISTA [l20] CRIA"));
  console.written.clear();
  EXPECT_FALSE(exec("LISTA [l20] CRIA"));
  EXPECT_EQ(console.written, "A lista especificada já existe\n"_cp);
}

TEST_F(ListTest, ListsLiveUntilReset) {
  ASSERT_TRUE(exec("LISTA [a] CRIA"));
  // A list made by exec is still there for a line run through runLines and after it; only
  // resetEngine drops it.
  runLines({"LISTA [a] ADICIONA 1"});
  EXPECT_TRUE(exec("LISTA [a] TAMANHO n"));
  resetEngine(rt);
  EXPECT_FALSE(exec("LISTA [a] TAMANHO n"));
}

}  // namespace
}  // namespace tamiral
