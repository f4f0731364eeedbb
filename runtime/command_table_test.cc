/*
 * Checks the command table's contents and the dispatch path. The table must hold the whole
 * vocabulary, folded and with no duplicates, and alternate spellings must share one handler.
 * Through the engine fixture's exec, the tests also check that words fold before the lookup, that
 * unknown words are reported and that the trace echoes commands.
 */
#include "runtime/command_table.h"

#include <gtest/gtest.h>

#include <set>

#include "text/cp1252.h"
#include "text/text.h"
#include "tests/support/engine_fixture.h"

namespace tamiral {
namespace {

TEST(CommandTable, HoldsTheWholeVocabularyOnceInFoldedForm) {
  const std::set<std::string_view> vocabulary = {
      "SEJA", "RANDOMIZA", "SE", "SENÃO"_cp, "SENAO", "ENQUANTO", "REPETE", "FIM", "DESVIA", "CHAMA",
      "RETORNA", "TERMINA", "SOMA", "SUBTRAI", "MULTIPLICA", "DIVIDE", "CONCATENA", "COPIA", "DELETA",
      "SUBSTITUI", "ABRE", "FECHA", "CHECA", "REMOVE", "RENOMEIA", "REPLICA", "DIR", "BUSCA", "TAMARQ",
      "HTAMARQ", "CRIABIN", "FECHABIN", "GRAVABYTES", "ESCREVEBYTE", "LEBYTE", "LIMPABYTES", "LISTA",
      "CODBASE64", "DECODBASE64", "CODARQBASE64", "DECODARQBASE64", "ANSIPARAUTF8", "UTF8PARAANSI",
      "REMOVEQUOTED", "ADQUOTED", "ESCREVE", "LÊ"_cp, "LE", "TELA", "COR", "FUNDO", "TÍTULO"_cp, "TITULO",
      "DEBUG", "MENU", "FALA", "SOLETRA", "FALAHORA", "BIPA", "TOCA", "MCI", "MIDI", "MENSAGEM",
      "SINTCONFIG", "INTERNET", "CONECTA", "ATIVASSL", "SERVE", "OBSERVA", "IP", "HTTP", "TRAZDAREDE",
      "EXECUTA", "EXISTEPROG", "CMD", "ESPERA", "ENVIACMD", "ALARME", "HANDLE", "DIGITA", "ACIONA",
      "CLICA", "SENSOR", "JANELA", "CAPTURA", "TRANSFERE", "MSAA", "IMAGEM"};
  std::multiset<std::string_view> words;
  for (const CommandEntry& entry : commandTable()) {
    words.insert(entry.word);
    // Each word must be a fixed point of upperPt, or a folded lookup could never reach it.
    EXPECT_EQ(upperPt(entry.word), entry.word);
    EXPECT_NE(entry.handler, nullptr);
  }
  // Set equality alone would let a word appear twice; the size check below rules that out.
  EXPECT_EQ(std::set<std::string_view>(words.begin(), words.end()), vocabulary);
  EXPECT_EQ(words.size(), vocabulary.size());  // no word twice
}

TEST(CommandTable, TwoSpellingsShareOneHandler) {
  EXPECT_EQ(findCommand("LÊ"_cp), findCommand("LE"));
  EXPECT_EQ(findCommand("TÍTULO"_cp), findCommand("TITULO"));
  EXPECT_EQ(findCommand("SENÃO"_cp), findCommand("SENAO"));
  // A near-miss word has no row at all; there is no prefix matching.
  EXPECT_EQ(findCommand("SOMAR"), nullptr);
}

class DispatchTest : public EngineTest {};

// Each casing must reach the ESCREVE row; an unfolded lookup would fail on all but the first.
TEST_F(DispatchTest, WordsAreFoldedBeforeTheLookUp) {
  for (std::string_view line : {"ESCREVE \"x\"", "escreve \"x\"", "Escreve \"x\"", "eScReVe \"x\""}) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(exec(line));
  }
  // Accented words fold too: every spelling of LÊ reaches the LÊ row (its
  // console form reads what the piped program wrote: nothing here).
  for (std::string_view line : {"lê console x"_cp, "Lê console x"_cp, "LÊ console x"_cp, std::string_view("le console x")}) {
    SCOPED_TRACE(line);
    console.written.clear();
    EXPECT_TRUE(exec(line));
    // Nothing written proves the LÊ handler ran rather than the invalid-command report.
    EXPECT_EQ(console.written, "");
  }
}

TEST_F(DispatchTest, AnUnknownWordIsReportedAndFails) {
  EXPECT_FALSE(exec("SOMAR 1"));
  EXPECT_EQ(console.written, "Comando inválido: SOMAR\n"_cp);
  // The message is written with a line end and spoken once without it.
  EXPECT_EQ(console.spoken, (std::vector<std::string>{std::string("Comando inválido: SOMAR"_cp)}));
  EXPECT_TRUE(rt.run.errorFlag);
}

TEST_F(DispatchTest, TraceEchoesEachCommandBeforeRunningIt) {
  ASSERT_TRUE(exec("DEBUG"));
  console.spoken.clear();
  console.written.clear();
  ASSERT_TRUE(exec("seja a   1  "));
  // The echo upper-cases the word and keeps the inner blanks of the arguments, but drops the
  // trailing ones through dispatch's trim.
  EXPECT_EQ(console.spoken, (std::vector<std::string>{"SEJA a   1"}));
  EXPECT_EQ(var("a"), "1");
  ASSERT_TRUE(exec("debug N"));
  console.spoken.clear();
  ASSERT_TRUE(exec("seja a 2"));
  // After "debug N" nothing is echoed.
  EXPECT_TRUE(console.spoken.empty());
}

}  // namespace
}  // namespace tamiral
