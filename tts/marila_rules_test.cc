/*
 * Checks the letter-to-sound stage piece by piece: the context matchers through one-symbol tables,
 * rule loading and output with a small rules file, exception respelling with suffix retries, and a
 * whole sentence through transcribeTokens with stress, pauses and liaison.
 */
#include "tts/marila_rules.h"

#include <gtest/gtest.h>

#include "text/cp1252.h"

namespace tamiral {
namespace {

TEST(MarilaContexts, RightSymbols) {
  struct Case {
    std::string_view pattern, word;
    size_t end;
    bool matches;
  };
  const Case cases[] = {
      {"#", "XA", 1, true},    {"#", "XB", 1, false},  {"#", "X", 1, false},   {"%", "X", 1, true},
      {"%", "XA", 1, false},   {"&", "XL", 1, true},   {"&", "XZ", 1, true},   {"&", "XT", 1, false},
      {"*", "XT", 1, true},    {"*", "XL", 1, false},  {"*", "XA", 1, false},  {"*", "X", 1, false},
      {"*A", "XTA", 1, false}, {"*T", "XTA", 1, true}, {"+", "XE", 1, true},   {"+", "XA", 1, false},
      {"[", "X", 1, true},     {"[", "XT", 1, true},   {"[", "XH", 1, false},  {"[", "XA", 1, false},
      {"\\%", "XS", 1, true},  {"\\%", "X", 1, true},  {"\\%", "XT", 1, false}, {"S#", "XSO", 1, true},
      {"S#", "XsO", 1, true},  {"#", "X\xC9", 1, true}, {"+", "X\xCD", 1, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rightContextMatches(c.pattern, c.word, c.end), c.matches) << c.pattern << " " << c.word;
  }
}

TEST(MarilaContexts, LeftSymbols) {
  struct Case {
    std::string_view pattern, word;
    size_t start;
    bool matches;
  };
  const Case cases[] = {
      {"#", "AX", 1, true},  {"#", "BX", 1, false}, {"#", "X", 0, false},  {"%", "X", 0, true},
      {"%", "AX", 1, false}, {"]", "OX", 1, true},  {"]", "EX", 1, false}, {"_", "X", 0, true},
      {"_", "AX", 1, true},  {"_", "BX", 1, false}, {"|", "NX", 1, true},  {"|", "TX", 1, false},
      {"%E", "EX", 1, true}, {"%E", "AEX", 2, false}, {"AB", "ABX", 2, true}, {"BA", "ABX", 2, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(leftContextMatches(c.pattern, c.word, c.start), c.matches) << c.pattern << " " << c.word;
  }
}

class MarilaRules : public ::testing::Test {
 protected:
  void SetUp() override {
    // The two malformed lines are skipped, leaving 22 rules. "(R)%" and "(S)%" precede the plain R
    // and S rules, and "#(S)#" precedes "(S)", so the specific rule is found first.
    rules.load(
        "; test rules\n"
        "(H)=|silent\n"
        "(QU)+=k|\n"
        "(CH)=sh|\n"
        "(X)=k&s|two phonemes\n"
        "(ÃO)=an&wn|\n"
        "(R)%=r2|\n"
        "(S)%=s2|\n"
        "#(S)#=z\n"
        "(A)=a|\n(E)=e|\n(I)=i|\n(O)=o|\n(U)=u|\n"
        "(B)=b|\n(C)=k|\n(K)=k|\n(M)=m|\n(N)=n|\n(P)=p|\n(R)=r|\n(S)=s|\n(T)=t|\n"
        "malformed line\n(Y=y\n"_cp);
  }
  Lines apply(std::string_view word, size_t stress) {
    Lines out;
    unmatched = rules.apply(utf8ToCp1252(word), stress, out);
    return out;
  }
  SoundRules rules;
  size_t unmatched = 0;
};

TEST_F(MarilaRules, LoadsListsAndSkipsMalformedLines) { EXPECT_EQ(rules.size(), 22u); }

TEST_F(MarilaRules, Outputs) {
  struct Case {
    std::string_view word;
    size_t stress;
    Lines lines;
  };
  const Case cases[] = {
      {"CASA", 2, {"k", ">a", "z", "a", ""}},
      {"HORA", 2, {">o", "r", "a", ""}},            // silent H gives no line
      {"TAXI", 2, {"t", ">a", "k", "s", "i", ""}},  // "&" splits
      {"AQUI", 4, {"a", "k", ">i", ""}},
      {"QUIS", 2, {"k", ">i", "s2", ""}},  // QU starts before the stressed I and covers it
      {"MÃO", 2, {"m", ">an", "wn", ""}},
      {"MAR", 0, {"m", "a", "r2", ""}},  // no stress asked: no mark
      {"BCD", 0, {"b", "k", ""}},         // D has no rule
  };
  for (const Case& c : cases) EXPECT_EQ(apply(c.word, c.stress), c.lines) << c.word;
  EXPECT_EQ(unmatched, 1u);
}

TEST(MarilaExceptions, RespellingsAndSuffixRetry) {
  ExceptionWords exceptions;
  // The line without "=" and the blank line are dropped, leaving 4 entries. "PÁSSAROS" respells
  // through "PÁSSARO". "CAS" fails because, after dropping S, "CA" ends in neither S nor M.
  exceptions.load("táxi=táksi|a comment\nmuito = muínto\n\nsem sinal\ncasa=kaza\npássaro=PÁSSARO\n"_cp);
  EXPECT_EQ(exceptions.size(), 4u);
  struct Case {
    std::string_view word, result;
  };
  const Case cases[] = {{"TÁXI", "TÁKSI"}, {"MUITO", "MUÍNTO"}, {"CASAS", "KAZAS"}, {"CASASM", "KAZASM"},
                        {"TÁXIS", "TÁKSIS"}, {"PÁSSAROS", "PÁSSAROS"}, {"BOLAS", "BOLAS"},
                        {"SSS", "SSS"}, {"", ""}, {"CAS", "CAS"}};
  for (const Case& c : cases) {
    EXPECT_EQ(exceptions.find(utf8ToCp1252(c.word)), utf8ToCp1252(c.result)) << c.word;
  }
}

TEST_F(MarilaRules, TranscribesTokensWithPausesStressAndLiaison) {
  ExceptionWords exceptions;
  exceptions.load("");
  Lines patterns = {"555|", "565|amar", "565|os", "576|patos", "555|,", "555|por", "555|isso", "541|mar",
                    "555|.", "555|"};
  // "amar" and "por" end in "r2" and become "r" through liaison, since "os" and "isso" start with
  // vowels. "mar" keeps "r2" before ".", and "os" keeps "s2" before "patos".
  Lines expected = {";555|",      "__",   "",        ";565|amar", "a",    "m",  ">a",   "r",  "",  ";565|os",
                    "o",          "s2",   "",        ";576|patos", "p",   ">a", "t",    "o",  "s2", "",
                    ";555|,",     "_,",   ";555|por", "p",        "o",    "r",  "",     ";555|isso", ">i", "s",
                    "s",          "o",  "",     ";541|mar", "m",        ">a",   "r2", "",     ";555|.",    "_.", ";555|",
                    "__",         "",     "__"};
  EXPECT_EQ(transcribeTokens(patterns, rules, exceptions), expected);
}

}  // namespace
}  // namespace tamiral
