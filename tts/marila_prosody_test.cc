/*
 * Checks the prosody stage on small inline data: the fixture loads a prosody file and a diphone
 * list, then tokenizing, pattern choice and MBROLA output are compared with literal lines. Pattern
 * lines such as "555|casa" reach applyProsody as headers ";555|casa". Each pattern digit picks a
 * TABHERTZ percentage of HERTZ. The expectations put the first digit's point on the first phoneme
 * at 50% and the second digit's on the stressed one at 80%. Separate loader tests cover failure
 * messages, section order and the entry limits.
 */
#include "tts/marila_prosody.h"

#include <gtest/gtest.h>

#include "text/cp1252.h"

namespace tamiral {
namespace {

// Classes keep their first two letters, upper-cased: "fn" becomes FN and "QUESTION" becomes QU.
// The ";" and "*" lines and the blank line produce no message, which SetUp's empty-messages check
// requires.
constexpr std::string_view kProsody =
    "; test prosody\n"
    "[DURAÇÃO]\n"
    "k=80\n"
    "* comment\n"
    "_,=250\n"
    "__=150\n"
    "\n"
    "[CHAVES]\n"
    "o = fn\n"
    "quem=QUESTION\n"
    "[PROSÓDIA]\n"
    "hertz=230\n"
    "TABHERTZ=50,60,70,80,90,100,110,120,130,140\n"
    "|XX|..=?31\n"
    "|QU|=742\n"_cp;

class MarilaProsody : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> messages;
    ASSERT_TRUE(prosody.load(kProsody, messages));
    EXPECT_TRUE(messages.empty());
    // Outside DiphoneGlue, which reloads a short list, the expected outputs contain no glue lines
    // because this list covers every neighbour pair they use.
    diphones.load(allPairs);
  }
  Lines mbrola(const Lines& phonemes, double pitchFactor = 1.0, double durationFactor = 1.0) {
    return applyProsody(phonemes, prosody, diphones, pitchFactor, durationFactor);
  }
  std::string allPairs =
      "! every pair used below\nk a\nk _\na k\na s\na x\na _\ns a\nx a\nx _\n_ k\n_ x\n_ a\n_ _\nr2 _\n_ r2\na r2\n";
  ProsodyTables prosody;
  DiphoneList diphones;
};

TEST_F(MarilaProsody, TokenLines) {
  EXPECT_EQ(tokenizeText("A casa.", prosody), (Lines{"[--]", "[XX]A", "[XX]casa", "[..].", "[--]"}));
  EXPECT_EQ(tokenizeText(" quem o viu? ", prosody),
            (Lines{"[--]", "[QU]quem", "[FN]o", "[XX]viu", "[??]?", "[--]"}));
  // Three dots give one token of class ".-" followed by a boundary. Parentheses become tokens with
  // classes of their own. Empty text gives only the opening boundary.
  EXPECT_EQ(tokenizeText("Fim... (sim)", prosody),
            (Lines{"[--]", "[XX]Fim", "[.-].", "[--]", "[((](", "[XX]sim", "[))])"}));
  EXPECT_EQ(tokenizeText("", prosody), (Lines{"[--]"}));
}

TEST_F(MarilaProsody, Patterns) {
  Lines tokens = {"[--]", "[QU]quem", "", "[XX]casa", "[..].", "[--]"};
  // "quem" matches |QU| and takes 742. "casa" is XX before "." of class "..", so |XX|..=?31
  // applies, and its "?" comes out as 2 here. The empty input line gives no output, and boundaries
  // keep 555 with an empty token.
  EXPECT_EQ(assignPatterns(tokens, prosody), (Lines{"555|", "742|quem", "231|casa", "555|.", "555|"}));
  EXPECT_EQ(assignPatterns(tokens, prosody, false), (Lines{"555|", "555|quem", "555|casa", "555|.", "555|"}));
  ProsodyTables noRules;
  std::vector<std::string> messages;
  ASSERT_TRUE(noRules.load("[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\n"_cp, messages));
  EXPECT_EQ(assignPatterns(tokens, noRules), (Lines{"555|", "555|quem", "555|casa", "555|.", "555|"}));
}

TEST_F(MarilaProsody, DurationsPitchAndStressLengthening) {
  // With pattern 555, TABHERTZ index 5 is 100, so every point is 230 Hz. "k" lasts 80 from
  // [DURAÇÃO]. The stressed ">a" grows from 100 to 145 with its point at 80%, and the "s" after it
  // also lasts 145. "_," and "__" take their table durations, a bare "_" the default 100, and "_
  // 70" passes unchanged. Headers lose their pattern.
  Lines phonemes = {";555|casa", "k", ">a", "s", "\xA8" "a", "", ";555|", "__", "", "_,", "_ 70", "_", "__"};
  Lines expected = {";casa", "k 80 50 230", "a 145 80 230", "s 145", "a 100 50 230", "", ";", "_ 150", "",
                    "_ 250", "_ 70", "_ 100", "_ 150"};
  EXPECT_EQ(mbrola(phonemes), expected);
  // The duration factor 0.8: 100 ms unstressed lasts 80, stressed 116; the
  // pitch factor scales the points.
  EXPECT_EQ(mbrola({";555|xa", "x", ">\xA8" "a", ""}, 1.5, 0.8),
            (Lines{";xa", "x 80 50 345", "a 116 80 345", ""}));
}

TEST_F(MarilaProsody, LongWordsShortenBeforeTheStress) {
  // Only the first phoneme, which comes before the stress, is read. It shortens as the header
  // grows, while the phoneme after the stress keeps 145, as the last check shows.
  auto firstLine = [&](std::string_view word) {
    return mbrola({";555|" + std::string(word), "x", "x", ">a", "x", ""})[1];
  };
  EXPECT_EQ(firstLine("abcdefgh"), "x 100 50 230");       // 8 letters
  EXPECT_EQ(firstLine("abcdefghi"), "x 90 50 230");       // 9 letters: longer than 9 with the header's ";"
  EXPECT_EQ(firstLine("abcdefghijkl"), "x 90 50 230");    // 12 letters
  EXPECT_EQ(firstLine("abcdefghijklmn"), "x 80 50 230");  // 14 letters
  EXPECT_EQ(mbrola({";555|abcdefghijklmn", "x", ">a", "x", ""})[3], "x 145 50 230");
}

TEST_F(MarilaProsody, PitchTableZeroAndThirdDigit) {
  std::vector<std::string> messages;
  ASSERT_TRUE(prosody.load("[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\nTABHERTZ=0,60,70,80,90,100,110,120,130,140\n"_cp,
                           messages));
  // TABHERTZ index 0 holds 0, so digit 0 leaves the first phoneme with no pitch point. Digit 9
  // gives 230 × 140% = 322 on the stressed "a", and digit 1 gives 230 × 60% = 138 on the last
  // phoneme. HERTZ stays 230 because this file does not set it.
  EXPECT_EQ(mbrola({";091|xa", "x", ">a", "x", ""}), (Lines{";xa", "x 100", "a 145 80 322", "x 145 50 138", ""}));
}

TEST_F(MarilaProsody, DiphoneGlue) {
  diphones.load("k a\nk y\nr2 _\n");
  // Only "k a", "k y" and "r2 _" exist. A word whose opening pair with silence is missing gets "_
  // 50" in front. A missing "a x" puts "_ 50" between the two phonemes. For "k x", "y 50" is
  // inserted instead because "k y" is listed. Because "r2 _" is listed, nothing follows "r2".
  EXPECT_EQ(mbrola({";555|ka", "k", "a", ""}), (Lines{";ka", "_ 50", "k 80 50 230", "a 100", ""}));
  EXPECT_EQ(mbrola({";555|ax", "a", "x", ""}), (Lines{";ax", "_ 50", "a 100 50 230", "_ 50", "x 100", ""}));
  EXPECT_EQ(mbrola({";555|kx", "k", "x", ""}), (Lines{";kx", "_ 50", "k 80 50 230", "y 50", "x 100", ""}));
  EXPECT_EQ(mbrola({";555|r", "r2", "", ";555|k", "k", ""}),
            (Lines{";r", "_ 50", "r2 100 50 230", "", ";k", "_ 50", "k 80 50 230", ""}));
}

TEST(MarilaDiphoneList, NamesWithoutRegardToCase) {
  DiphoneList list;
  // Lines starting with ";", "!" or "*" and blank lines are skipped. The two names may be split by
  // blanks, a tab, "-" or ",", and anything after the second name is ignored. Order matters, so "b
  // a" is absent.
  list.load("; comment\n! comment\n* comment\n\n  a   b  \nR2\t_ 123\nx-y\nsh,zh\n");
  EXPECT_EQ(list.size(), 4u);
  EXPECT_TRUE(list.has("a", "b"));
  EXPECT_TRUE(list.has("A", "B"));
  EXPECT_TRUE(list.has("r2", "_"));
  EXPECT_TRUE(list.has("x", "y"));
  EXPECT_TRUE(list.has("SH", "zh"));
  EXPECT_FALSE(list.has("b", "a"));
}

TEST(MarilaProsodyLoad, FailuresAndMessages) {
  const std::string_view ok = "[CHAVES]\n[PROSÓDIA]\n"_cp;
  struct Case {
    Case(std::string_view t, bool l, std::vector<std::string_view> m) : text(t), loads(l), messages(std::move(m)) {}
    std::string text;
    bool loads;
    std::vector<std::string_view> messages;
  };
  // Empty text fails on missing durations. A duration line without "=" fails, but a non-numeric
  // value is only reported and loading goes on. A missing [CHAVES] or [PROSÓDIA], a key without
  // "=", a bad HERTZ, a TABHERTZ without ten values and a non-digit pattern all fail. Messages
  // quote the line, upper-cased in [PROSÓDIA]. Sections may come in any order.
  const Case cases[] = {
      {"", false, {"Duração dos difones errada ou ausente"_cp}},
      {"[DURAÇÃO]\na 100\n"_cp, false, {"Configuração da prosódia: fonema errado: a 100"_cp}},
      {std::string("[DURAÇÃO]\na=cem\nb=50\n"_cp) + std::string(ok), true, {"Configuração da prosódia: fonema errado: a=cem"_cp}},
      {"[DURAÇÃO]\n[PROSÓDIA]\n"_cp, false, {"Prosódia: palavras chaves ausentes"_cp}},
      {"[DURAÇÃO]\n[CHAVES]\nsem classe\n"_cp, false, {"Configuração da prosódia: chave errada: sem classe"_cp}},
      {"[DURAÇÃO]\n[CHAVES]\n"_cp, false, {"Prosódia: especificações ausentes"_cp}},
      {"[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\n|XX|\n"_cp, false, {"Configuração da prosódia: chave errada: |XX|"_cp}},
      {"[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\nhertz=alto\n"_cp, false,
       {"Configuração da prosódia: chave errada: HERTZ=ALTO"_cp}},
      {"[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\nTABHERTZ=1,2,3\n"_cp, false,
       {"Configuração da prosódia: chave errada: TABHERTZ=1,2,3"_cp}},
      {"[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\n|XX|=5A5\n"_cp, false,
       {"Configuração da prosódia: chave errada: |XX|=5A5"_cp}},
      {"[PROSÓDIA]\n|XX|=555\n[CHAVES]\n[DURAÇÃO]\n"_cp, true, {}},
  };
  for (const Case& c : cases) {
    ProsodyTables prosody;
    std::vector<std::string> messages;
    EXPECT_EQ(prosody.load(c.text, messages), c.loads) << c.text;
    EXPECT_EQ(messages, std::vector<std::string>(c.messages.begin(), c.messages.end())) << c.text;
  }
}

TEST(MarilaProsodyLoad, TablesAndLimits) {
  std::string text("[DURAÇÃO]\nabc = 70\n"_cp);
  // "abc" is stored as "ab". Of the 120 two-letter entries after it, only the first 100 entries
  // overall are kept, so "DU" has 1 and "DV" falls back to 100. The 310 rules are cut at 300, so
  // no 999 rule survives.
  for (int i = 0; i < 120; ++i) text += std::string{char('A' + i / 26), char('A' + i % 26)} + "=1\n";
  text += "[CHAVES]\nzeta=fn\nalfa=qualquer\n[PROSÓDIA]\n"_cp;
  for (int i = 0; i < 310; ++i) text += "|XX|=" + std::string(i < 300 ? "123" : "999") + "\n";
  ProsodyTables prosody;
  std::vector<std::string> messages;
  ASSERT_TRUE(prosody.load(text, messages)) << (messages.empty() ? "" : messages[0]);
  EXPECT_EQ(prosody.duration("ab"), 70);
  EXPECT_EQ(prosody.duration("abc"), 100);
  EXPECT_EQ(prosody.duration("DU"), 1);    // the 100th entry
  EXPECT_EQ(prosody.duration("DV"), 100);  // the 101st
  EXPECT_EQ(prosody.wordClass("ALFA"), "QU");
  EXPECT_EQ(prosody.wordClass("ZETA"), "FN");
  EXPECT_EQ(prosody.wordClass("BETA"), "XX");
  EXPECT_EQ(prosody.rules().size(), 300u);
  EXPECT_EQ(prosody.hertz(), 230);
}

}  // namespace
}  // namespace tamiral
