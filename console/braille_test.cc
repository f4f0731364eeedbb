#include "console/braille.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cp1252.h"

namespace tamiral {
namespace braille {
namespace {

TEST(BrailleTranslation, RowsBecomePortugueseBrailleText) {
  struct Case {
    std::string row, braille;
  } cases[] = {
      {"Casa 12", "{casa #ab"},
      {"1\xBA", "#,o"},                           // 1º
      {"2\xAA vez", "#;a vez"},                   // 2ª
      {"3a. e 10os. lugares", "#:a e #,}os lugares"},
      {"ABC", "{{abc"},
      {"ABCdef", "{{abc~def"},
      {"TV e Ana", "{{tv e {ana"},
      {"\xC1gua \xC9", "{\xE1gua {\xE9"},         // Água É: accented capitals too
      {"guarda-chuva", "guarda-chuva"},
      {"1.5 e 1.000", "#a.#e e #a.jjj"},          // the sign again only between short runs
      {"3,75$", "#c,ge$"},
      {"12b", "#ab~b"},                           // a-j after a number would read as digits
      {"12x", "#abx"},
      {"`1/2 e `3/4", "#,2 e #:4"},               // fractions: numerator lowered
      {"`+ `* `x `: `= `e", "+ \xD7 \xD7 \xF7 = \x80" "e"},
      {"(2+3)", "\xEA#b+#c\xE3"},                 // numbered brackets
      {"[7]", "\xE1#g\xFA"},
      {"(a) [b]", "(.a\\) [.b\\]"},
      {"(1 a)", "(.#a a\\)"},                     // the bracket does not close after a digit
      {"a/b ok? 50%", "a\\,b ok? #ej_}"},
      {"\xABsim\xBB \x85 \x93x\x94", "\\\"sim\\\" ... \"x\""},
      {"\x96 \xA7 \xBD \xB2 \xDF \x80", "-- ss #,b \xE5#b \xAC" "b \x80" "e"},
      {"`", "`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(cp1252ToUtf8(c.row));
    EXPECT_EQ(cp1252ToUtf8(translate(c.row)), cp1252ToUtf8(c.braille));
  }
}

TEST(BrailleTranslation, CellsAreTheComputerCodeOfTheMappedCharacters) {
  // "{casa #ab": capital sign dots 4 6, c a s a, blank, number sign 3 4 5 6, a b.
  std::vector<uint8_t> expected = {0x28, 0x09, 0x01, 0x0E, 0x01, 0x00, 0x3C, 0x01, 0x03, 0x00, 0x00, 0x00};
  EXPECT_EQ(rowCells("Casa 12", 12), expected);
  // Cut to a display smaller than the text; the row ends at a zero byte.
  EXPECT_EQ(rowCells("Casa 12", 3), std::vector<uint8_t>(expected.begin(), expected.begin() + 3));
  EXPECT_EQ(rowCells(std::string("ab\0cd", 5), 4), (std::vector<uint8_t>{0x01, 0x03, 0x00, 0x00}));
  EXPECT_TRUE(rowCells("abc", 0).empty());
  // A typed fraction shows as the ready-made one: upper digits after the slash.
  EXPECT_EQ(rowCells("`1/2", 3), rowCells("\xBD", 3));
  // Only the first 80 characters of a row count.
  EXPECT_EQ(rowCells(std::string(80, ' ') + "x", 81).back(), 0x00);
}

TEST(BrailleTranslation, CharacterMap) {
  struct Case {
    uint8_t in, out;
  } cases[] = {
      {3, 0},     {8, 32},    {15, 46},   {33, 54},   {48, 106}, {49, 97},   {57, 105}, {64, 58},
      {97, 97},   {123, 46},  {126, 34},  {128, 64},  {146, 56}, {176, 48},  {186, 79}, {199, 38},
      {233, 61},  {227, 62},  {255, 52},  {140, 140}, {65, 65},
  };
  for (const Case& c : cases) EXPECT_EQ(mapChar(c.in), c.out) << int{c.in};
  // A capital letter has the cells of its small letter; codes above 127 are blank.
  EXPECT_EQ(nabccDots('F'), nabccDots('f'));
  EXPECT_EQ(cellOf(140), 0);
  EXPECT_EQ(nabccDots('_'), 0x38);
  EXPECT_EQ(cellOf('\xE9'), nabccDots('='));  // é is dots 1 2 3 4 5 6
}

TEST(BrailleKeys, ChordsGiveKeys) {
  struct Case {
    std::string_view name;
    uint16_t bits;
    std::optional<Key> key;
  } cases[] = {
      {"dot 7 is Backspace", kDot7, Key{8, 0}},
      {"dot 8 is Enter", kDot8, Key{13, 0}},
      {"dots 7 and 8 are Esc", kDot7 | kDot8, Key{27, 0}},
      {"space bar alone is a blank", kSpaceBar, Key{' ', 0}},
      {"left of space is Home", kLeftOfSpace, Key{0, 71}},
      {"right of space is End", kRightOfSpace, Key{0, 79}},
      {"space with dot 1 is Ctrl+A", kSpaceBar | 0x01, Key{1, 0}},
      {"space with dots 1 2 3 4 is Ctrl+P", kSpaceBar | 0x0F, Key{16, 0}},
      {"dots 1 2 4 are f", 0x0B, Key{'f', 0}},
      {"dots 1 2 3 4 6 are \xE7", 0x2F, Key{0xE7, 0}},
      {"dot 3 is the full stop", 0x04, Key{'.', 0}},
      {"dots 1 5 6 are @", 0x31, Key{'@', 0}},
      {"dots with dot 7 are the dots", 0x0B | kDot7, Key{'f', 0}},
      {"nothing pressed", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(chordKey(c.bits), c.key);
  }
}

TEST(BrailleKeys, ChordTableHasSixtyFourCharacters) {
  std::string all;
  for (int chord = 0; chord < 64; ++chord) all.push_back(static_cast<char>(chordChar(chord)));
  EXPECT_EQ(cp1252ToUtf8(all),
            " a,b.k;l^cifímsp~e:h*o!r¬djgãntqýâ?ê-u\"v{îõàóxèç$@ÿü}z=á_ôwï#yúé");
}

TEST(BrailleKeys, TypedCharactersGoBackToTheirDots) {
  EXPECT_EQ(dotsOfNabcc('f'), 0x0B);
  EXPECT_EQ(dotsOfNabcc('F'), 0x0B | kDot7);
  EXPECT_EQ(dotsOfNabcc('@'), 0x08 | kDot7);
  EXPECT_EQ(dotsOfNabcc('_'), 0x38);
  EXPECT_EQ(dotsOfNabcc('!'), 0x2E);
  EXPECT_EQ(dotsOfNabcc(' '), std::nullopt);
  EXPECT_EQ(dotsOfNabcc(0xE9), std::nullopt);
}

}  // namespace
}  // namespace braille
}  // namespace tamiral
