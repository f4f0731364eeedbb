/*
 * Runs the speech commands through the engine fixture's exec and checks what the fake console
 * records: times spoken, wave files played, texts spoken and sounds made. Each table case clears
 * that record first, so every expectation sees only the effects of its own line.
 */
#include "speech/speech_commands.h"

#include <gtest/gtest.h>

#include "text/cp1252.h"

#include "tests/support/engine_fixture.h"

namespace tamiral {
namespace {

class SpeechCommandTest : public EngineTest {};

// Only a five-character value with ':' at index 2 passes. "9:30" and "09:30 " fail on length,
// "09.30" on the colon, "ab:cd" on toInt, and "-1:30" and "09:-5" on the sign check. Text left
// after the value, as in "resto", does not fail the line.
TEST_F(SpeechCommandTest, FalaHoraTakesTwoDigitsColonTwoDigits) {
  struct Case {
    std::string_view line;
    bool ok;
    int hours = 0, minutes = 0;
  } cases[] = {
      {"FALAHORA \"09:30\"", true, 9, 30},
      {"falahora \"01:00\"", true, 1, 0},
      {"FALAHORA \"23:59\" resto", true, 23, 59},
      {"FALAHORA h", true, 12, 5},  // h holds "12:05"
      {"FALAHORA \"9:30\"", false},
      {"FALAHORA \"09:30 \"", false},
      {"FALAHORA \"09.30\"", false},
      {"FALAHORA \"0930\"", false},
      {"FALAHORA \"ab:cd\"", false},
      {"FALAHORA \"-1:30\"", false},
      {"FALAHORA \"09:-5\"", false},
      {"FALAHORA", false},
  };
  setVar("h", "12:05");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    console.timesSpoken.clear();
    EXPECT_EQ(exec(c.line), c.ok);
    std::vector<FakeConsole::SpokenTime> expected;
    if (c.ok) expected.push_back({c.hours, c.minutes});
    EXPECT_EQ(console.timesSpoken, expected);
  }
  // A time is only said, never written, whether the line passed or failed.
  EXPECT_EQ(console.written, "");
}

// ".WAV" is appended only when the upper-cased name holds it nowhere, so "fim.wav.bak" plays as it
// stands. Text after the value is ignored.
TEST_F(SpeechCommandTest, MensagemPlaysTheUpperCasedWaveFile) {
  struct Case {
    std::string_view line;
    std::string_view played;
  } cases[] = {
      {"MENSAGEM \"aviso\"", "AVISO.WAV"},
      {"MENSAGEM \"som\\bip.wav\"", "SOM\\BIP.WAV"},
      {"MENSAGEM \"fim.wav.bak\"", "FIM.WAV.BAK"},  // holds .WAV already
      {"mensagem \"ação\" e mais texto"_cp, "AÇÃO.WAV"_cp},
      {"MENSAGEM m", "ALERTA.WAV"},  // m holds "alerta"
  };
  setVar("m", "alerta");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    console.wavesPlayed.clear();
    EXPECT_TRUE(exec(c.line));
    EXPECT_EQ(console.wavesPlayed, std::vector<std::string>{std::string(c.played)});
  }
}

TEST_F(SpeechCommandTest, MensagemSucceedsWhateverThePlaybackAnswersButNeedsAValue) {
  console.waveResult = -1;
  EXPECT_TRUE(exec("MENSAGEM \"falta\""));
  EXPECT_EQ(console.wavesPlayed, std::vector<std::string>{"FALTA.WAV"});
  EXPECT_FALSE(exec("MENSAGEM"));
  EXPECT_EQ(console.wavesPlayed.size(), 1u);
}

// FALA with nothing or "&" alone only stops speech. "BIPA (" fails because "(" is not a value.
TEST_F(SpeechCommandTest, FalaSaysTheValuesAsOneText) {
  struct Case {
    std::string_view line;
    bool ok;
    std::vector<std::string> spoken;
    std::vector<std::string> sounds;
  } cases[] = {
      {"FALA n \" casas\"", true, {"12 casas"}, {}},
      {"fala \"a\" \"b\" &", true, {"ab"}, {}},
      {"FALA \"dito\" (", false, {"dito"}, {}},  // said, then the leftover fails the line
      {"FALA", true, {}, {"stop"}},
      {"FALA &", true, {}, {"stop"}},
      {"SOLETRA \"abc\" resto", true, {"abc"}, {}},
      {"SOLETRA", false, {}, {}},
      {"BIPA", true, {}, {"beep"}},
      {"BIPA 1", true, {}, {"click"}},
      {"BIPA \"2\"", true, {}, {"beep"}},
      {"BIPA (", false, {}, {}},
  };
  setVar("n", "12");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    console.spoken.clear();
    console.sounds.clear();
    EXPECT_EQ(exec(c.line), c.ok);
    EXPECT_EQ(console.spoken, c.spoken);
    EXPECT_EQ(console.sounds, c.sounds);
  }
  console.written.clear();
  exec("SOLETRA n");
  EXPECT_EQ(console.written, "12");  // written after spelling, without a line end
}

}  // namespace
}  // namespace tamiral
