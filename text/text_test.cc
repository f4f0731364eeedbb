/*
 * Tests the text helpers: case folding by upperPt, the integer forms toInt accepts and rejects,
 * and which bytes trimBlanks counts as blanks.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include "text/cp1252.h"

namespace tamiral {
namespace {

TEST(UpperPt, FoldsAsciiAndTheHighLatinBlockOnly) {
  EXPECT_EQ(upperPt("abc xyz"), "ABC XYZ");
  EXPECT_EQ(upperPt("não ação"_cp), "NÃO AÇÃO"_cp);
  // 0xF7 and 0xFF lie in 0xE0-0xFF, so they lose 0x20 even though they are not lower case letters.
  EXPECT_EQ(upperPt("\xF7\xFF"), "\xD7\xDF");  // the rule is arithmetic, not linguistic
  EXPECT_EQ(upperPt("\xE0"), "\xC0");
  EXPECT_EQ(upperPt("\xDF\xB5\x9A{}1@"), "\xDF\xB5\x9A{}1@");  // below 0xE0 and non-letters stay
}

TEST(ToInt, AcceptsTheIntegerForms) {
  struct Case {
    std::string_view text;
    int32_t value;
  } cases[] = {
      {"42", 42},          {"   42", 42},         {"+7", 7},       {"-7", -7},
      {"$1F", 31},         {"x1f", 31},          {"X10", 16},     {"0x10", 16},
      {"0X10", 16},        {"-$10", -16},        {"007", 7},      {"0", 0},
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"$7FFFFFFF", INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<int32_t> value = toInt(c.text);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, c.value);
  }
}

TEST(ToInt, RejectsWhatIsNotAWholeNumber) {
  // The range ends at 2147483647 above and -2147483648 below, so one step past either fails. A tab
  // is not skipped the way a leading space is, and anything after the digits fails.
  for (std::string_view text : {"", " ", "42 ", "4.5", "12a", "-", "+", "$", "0x", "2147483648",
                                "-2147483649", "$80000000", "--1", "1-", "\t1", "$G"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(toInt(text).has_value());
  }
}

TEST(TrimBlanks, RemovesControlCharactersAndSpacesButNotHighBytes) {
  EXPECT_EQ(trimBlanks("\t\r\n a b \x01"), "a b");
  // 0xA0 is above the space, so it is not a blank.
  EXPECT_EQ(trimBlanks("\xA0x\xA0"), "\xA0x\xA0");
  EXPECT_EQ(trimBlanks("   "), "");
}

}  // namespace
}  // namespace tamiral
