/*
 * Checks the normalizer part by part: character names, cardinal and ordinal words, whole-text
 * normalization through a fixture with a small abbreviations file, and abbreviation loading.
 * Inputs and expected strings are written in UTF-8 and converted to and from Windows-1252. The
 * exact spaces in the expected strings come from each number being wrapped in spaces and from
 * spaces in the input being copied.
 */
#include "tts/marila_text.h"

#include <gtest/gtest.h>

#include "text/cp1252.h"

namespace tamiral {
namespace {

// Cases are written in UTF-8 and compared as Windows-1252.
std::string cp(std::string_view utf8) { return utf8ToCp1252(utf8); }

TEST(MarilaCharName, NamesByCode) {
  struct Case {
    unsigned char code;
    std::string_view name;
  };
  const Case cases[] = {
      {'?', "interrogação"}, {'x', "xis"},   {'X', "xis"},       {'C', " sê"},          {'@', "arrôba"},
      {'0', "zéro"},          {' ', "espaço"}, {'~', "til"},     {0xA1, "exclamação reversa"},
      {0xBF, "interrogação reversa"}, {0xC0, "A grave"}, {0xE0, "A grave"}, {0xD7, "vezes"},
      {0xF7, "vezes"}, {0xDC, "U com trema"}, {'\t', ""}, {127, ""}, {0xA0, ""}, {0xDD, ""}, {0xFF, ""}};
  for (const Case& c : cases) EXPECT_EQ(charName(c.code), cp(c.name)) << int(c.code);
}

TEST(MarilaNumbers, CardinalWords) {
  struct Case {
    int64_t value;
    std::string_view words;
  };
  const Case cases[] = {
      {0, "zero"},
      {7, "sete"},
      {15, "quinze"},
      {21, "vinte e um"},
      {100, "cem"},
      {101, "cento e um"},
      {110, "cento e dez"},
      {1000, "mil "},
      {1500, "mil e quinhentos"},
      {1234, "mil e duzentos e trinta e quatro"},
      {2000, "dois mil "},
      {1000000, "um milhão "},
      {2000000, "dois milhões "},
      {1000001, "um milhão e um"},
      {999999999999999, "novecentos e noventa e nove trilhões novecentos e noventa e nove bilhões novecentos e "
                        "noventa e nove milhões novecentos e noventa e nove mil e novecentos e noventa e nove"},
  };
  for (const Case& c : cases) EXPECT_EQ(speakNumberWords(c.value), cp(c.words)) << c.value;
}

TEST(MarilaNumbers, OrdinalWords) {
  EXPECT_EQ(ordinalWords(2, false), "segundo");
  EXPECT_EQ(ordinalWords(21, true), cp("vigésima primeira"));
  EXPECT_EQ(ordinalWords(1999, false), cp("milésimo nongentésimo nonagésimo nono"));
  EXPECT_EQ(ordinalWords(2001, false), cp("dois mil e um"));
  EXPECT_EQ(ordinalWords(0, false), "zero");
}

class MarilaNormalize : public ::testing::Test {
 protected:
  // The file covers a comment line, spaces around '=' that load trims, and a line without '=' that
  // adds an empty entry.
  void SetUp() override { abbreviations.load(cp("; test\nSr=senhor\nDr = doutor\npág=página\nsemigual\n")); }
  std::string normalized(std::string_view utf8) { return cp1252ToUtf8(normalizeText(cp(utf8), abbreviations)); }
  Abbreviations abbreviations;
};

TEST_F(MarilaNormalize, Table) {
  struct Case {
    std::string_view text, normalized;
  };
  // Example: R$ 1.234,56 spells R, names $, copies the space, and reads 1.234 as one number
  // because exactly three digits follow the '.'. It then reads 56 after vírgula. 1000000 ends in
  // two spaces: one from the scale word and one from appendNumber.
  const Case cases[] = {
      {"?", "interrogação"},
      {"x", "xis"},
      {"1500", " mil e quinhentos "},
      {"1000000", " um milhão  "},
      {"101", " cento e um "},
      {"007", " zero zero sete "},
      {"1.000 reais", " mil   reais"},
      {"3.14", " três ponto quatorze "},
      {"12,5", " doze vírgula cinco "},
      {"R$ 1.234,56", " érre cifrão   mil e duzentos e trinta e quatro vírgula cinqüenta e seis "},
      {"2º", " segundo "},
      {"21ª", " vigésima primeira "},
      {"3os. lugares", " terceiros  lugares"},
      {"1999º", " milésimo nongentésimo nonagésimo nono "},
      {"2001º", " dois mil e um "},
      {"-5", "menos  cinco "},
      {"3456-7890", "  três quatro cinco seis traço sete oito nove zero "},
      {"a - e", "a , e"},
      {"CPF", "  sê pê éfe"},
      {"o Sr. Silva", "o senhor Silva"},
      {"o Dr. Silva", "o doutor Silva"},
      {"pág. 5", "página  cinco "},
      {"o Sr.", "o Sr."},
      {"Sr.Silva", "Sr ponto Silva"},
      {"guarda-chuva", "guarda-chuva"},
      {"fim.\nOutra", "fim.Outra"},
      {"a...e", "a... e"},
      {"eu@x.com", "eu arrôba  xis ponto com"},
      {"50%", " cinqüenta  porcento "},
      {"a\te", "ae"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalized(c.text), c.normalized) << c.text;
}

// No digit is lost however long the number: fifteen digits at a time.
TEST_F(MarilaNormalize, LongDigitRunsStartNewNumbers) {
  // Sixteen digits: the first fifteen read as 100 trillion, and the last digit starts a new
  // number, which gives three spaces before sete.
  EXPECT_EQ(normalized("1000000000000007"), " cem trilhões   sete ");
  // With twelve digits read, three more still fit, so the '.' is a thousands separator. With
  // thirteen, the total would pass fifteen, so the '.' is read as ponto.
  EXPECT_EQ(normalized("999999999999.999"), normalized("999999999999999"));
  EXPECT_EQ(normalized("9999999999999.999"),
            normalized("9999999999999") + "ponto " + cp1252ToUtf8(speakNumberWords(999)) + " ");
}

TEST(MarilaAbbreviations, LoadsAndFindsInFileOrder) {
  Abbreviations abbreviations;
  abbreviations.load(cp("  Av = avenida  \n;comentário=x\n\nAV=segunda\nsem igual\npág=página\n"));
  // Four entries: both Av lines, the line without '=', and pág. The comment line and the blank
  // line are skipped.
  EXPECT_EQ(abbreviations.size(), 4u);
  // av matches the upper-cased key of the first line, which wins over AV=segunda.
  EXPECT_EQ(abbreviations.find("av"), "avenida");
  EXPECT_EQ(abbreviations.find(cp("PÁG")), cp("página"));
  EXPECT_EQ(abbreviations.find("rua"), "");
}

}  // namespace
}  // namespace tamiral
