/*
 * Table-driven checks of the argument readers. Each case gives the input, whether the read
 * succeeds, what it yields and the text left after it, and all cases in a test share one
 * VariableStore, so a name registered by one case stays registered for the next.
 */
#include "engine/readers.h"

#include <gtest/gtest.h>

#include "text/cp1252.h"

namespace tamiral {
namespace {

class ReadersTest : public ::testing::Test {
 protected:
  VariableStore vars;
};

TEST_F(ReadersTest, TakeVariable) {
  struct Case {
    std::string_view text;
    bool ok;
    std::string_view name;  // a letter, or $ and the folded name
    std::string_view left;
  } cases[] = {
      {"  a  rest ", true, "A", "rest"},
      {"Z", true, "Z", ""},
      {"a=\"x\"", true, "A", "=\"x\""},
      {"$Nome_1 x", true, "$NOME_1", "x"},
      {"$nome", true, "$NOME", ""},
      {"$a\xE7\xFA" "car", true, "$A", "\xE7\xFA" "car"},  // an accented letter ends the name
      {"a1", false, "", ""},
      {"ab", false, "", ""},
      {"$", false, "", ""},
      {"$ x", false, "", ""},
      {"1", false, "", ""},
      {"\xE9", false, "", ""},
      {"", false, "", ""},
      {"   ", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string_view text = c.text;
    std::optional<VarSlot> slot = takeVariable(vars, text);
    // ASSERT ends the whole test at the first mismatch in success, so later cases are not reached;
    // for a failing case the remaining text is not checked, since readers leave it unspecified.
    ASSERT_EQ(slot.has_value(), c.ok);
    if (!c.ok) continue;
    // takeVariable registered the name just before, so namedSlot finds that slot rather than
    // making a new one; the table holds the name already folded, as namedSlot expects.
    VarSlot expected = c.name[0] == '$' ? vars.namedSlot(c.name.substr(1)) : VariableStore::letterSlot(c.name[0]);
    EXPECT_EQ(*slot, expected);
    EXPECT_EQ(text, c.left);
  }
}

TEST_F(ReadersTest, TakeValue) {
  // Fixed contents for the letter a and for $TOTAL, so the table can check that letters and names
  // resolve, in either case, to these texts.
  vars.set(VariableStore::letterSlot('a'), "letra a");
  vars.set(vars.namedSlot("TOTAL"), "5");
  struct Case {
    std::string_view text;
    bool ok;
    std::string_view value;
    std::string_view left;
  } cases[] = {
      {"007 x", true, "007", "x"},
      {"-12", true, "-12", ""},
      {"- 3", true, "-", "3"},
      {"-a", true, "-", "a"},
      {"12a", true, "12", "a"},
      {"\"\"", true, "", ""},
      {"\"a\"\"b\"", true, "a\"b", ""},
      {"\"\"\"palavra\"\"\"", true, "\"palavra\"", ""},
      {"\"sem fim", true, "sem fim", ""},
      {"\"", true, "", ""},
      {"\"a\"$total\"b\"", true, "a", "$total\"b\""},
      {"$Total", true, "5", ""},
      {"$nunca visto", true, "", "visto"},
      {"ab", true, "letra a", "b"},
      {"A", true, "letra a", ""},
      {"(2+3) fim", true, "5", "fim"},
      {"( 2 + 3 )", true, "5", ""},
      {"(2-5)", true, "-3", ""},
      {"(2+3", false, "", ""},
      {"(2+3)x", true, "5", "x"},
      {"", false, "", ""},
      {"$", false, "", ""},
      {"=1", false, "", ""},
      {"\xE9", false, "", ""},
      {"#1", false, "", ""},
  };
  // Notable rows: "- 3" yields "-" because a literal's first character is always taken; "ab" reads
  // the letter a and leaves "b"; a name never set reads as empty; a quoted text without its
  // closing quote runs to the end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string_view text = c.text;
    std::optional<std::string> value = takeValue(vars, text);
    ASSERT_EQ(value.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(*value, c.value);
    EXPECT_EQ(text, c.left);
  }
}

TEST_F(ReadersTest, ReadingANameRegistersItInFirstMetOrder) {
  // The third token repeats the first name in another case, so it finds ZETA instead of adding it;
  // takeVariable registers names just as takeValue does.
  std::string_view text = "$zeta $alfa $ZETA";
  takeValue(vars, text);
  takeVariable(vars, text);
  takeValue(vars, text);
  EXPECT_EQ(vars.registeredNames(), (std::vector<std::string>{"ZETA", "ALFA"}));
}

TEST_F(ReadersTest, TakeHandle) {
  struct Case {
    std::string_view text;
    int handle;  // -1: fails
    std::string_view left;
  } cases[] = {
      {"#1", 1, ""}, {"  #0   $x ", 0, "$x"}, {"#9 a b", 9, "a b"},
      {"#12", -1, ""}, {"#1,", -1, ""}, {"#", -1, ""}, {"1", -1, ""}, {"#a", -1, ""},
  };
  // Only one digit may follow '#', and only a space or the end may come after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string_view text = c.text;
    std::optional<int> handle = takeHandle(text);
    ASSERT_EQ(handle.has_value(), c.handle >= 0);
    if (c.handle < 0) continue;
    EXPECT_EQ(*handle, c.handle);
    EXPECT_EQ(text, c.left);
  }
}

TEST_F(ReadersTest, TakeListName) {
  struct Case {
    std::string_view text;
    bool ok;
    std::string_view name;
    std::string_view left;
  } cases[] = {
      {"[cores] resto", true, "cores", " resto"},
      {"  [duas palavras]", true, "duas palavras", ""},
      {"[]]", true, "]", ""},
      {"[a]b]", true, "a", "b]"},
      {"[]", false, "", ""},
      {"[sem fim", false, "", ""},
      {"[", false, "", ""},
      {"cores", false, "", ""},
  };
  // The left text keeps its leading space because takeListName does not trim after ']'.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string_view text = c.text;
    std::optional<std::string> name = takeListName(text);
    ASSERT_EQ(name.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(*name, c.name);
    EXPECT_EQ(text, c.left);
  }
}

}  // namespace
}  // namespace tamiral
