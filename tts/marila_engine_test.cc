/*
 * Tests MarilaEngine on small rule files that the fixture writes into a temporary folder. It
 * checks the MBROLA lines for one word, the message for each missing file, that prosody messages
 * are both written and spoken, and the paths built from the settings.
 */
#include "tts/marila_engine.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "tests/support/fake_console.h"
#include "tests/support/settings_fixture.h"
#include "text/cp1252.h"

namespace tamiral {
namespace {

class MarilaEngineLoad : public SettingsFolderTest {
 protected:
  void SetUp() override {
    // These are the smallest files that load: two letter rules, one abbreviation, a prosody file
    // with all three sections, and one diphone pair.
    write("nrl", "(A)=a|\n(S)=s|\n");
    write("exc", "");
    write("abr", "Sr=senhor\n");
    // Only the sixth TABHERTZ entry, for digit 5, is nonzero, so a pitch point can appear only
    // where a pattern digit is 5.
    write("pro", "[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\nTABHERTZ=0,0,0,0,0,100,0,0,0,0\n"_cp);
    write("dfn", "a s\n");
  }
  void write(std::string_view extension, std::string_view text) {
    folder.write("dados/voz." + std::string(extension), text);
  }
  MarilaFiles files() {
    std::string stem = folder.path() + "/dados/voz.";
    return {stem + "nrl", stem + "exc", stem + "abr", stem + "pro", stem + "dfn"};
  }
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  MarilaEngine engine;
};

TEST_F(MarilaEngineLoad, LoadsAndSpeaksLines) {
  ASSERT_TRUE(engine.load(*fs, files()));
  EXPECT_EQ(engine.engineMessage(), "");
  EXPECT_EQ(engine.mbrolaLines("  as  "),
            (Lines{";", "_ 50", "_ 100", "", ";as", "_ 50", "a 100 50 230", "s 100", "", "_ 50", "_ 100"}));
  EXPECT_TRUE(engine.mbrolaLines(" \t ").empty());
}

TEST_F(MarilaEngineLoad, EachMissingFileHasItsMessage) {
  struct Case {
    std::string_view missing;
    std::string_view message;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"nrl", "Erro na base de dados de português"_cp, {}},
      {"exc", "Erro na base de dados de português"_cp, {}},
      {"abr", "Erro no arquivo de abreviaturas", {}},
      {"pro", "Erro no arquivo de prosódia"_cp, {std::string("Configuração da prosódia não foi achada"_cp)}},
      {"dfn", "Erro no arquivo de prosódia"_cp, {}},
  };
  // The same engine is reloaded for every case, so each case also checks that a load clears the
  // previous load's messages.
  for (const Case& c : cases) {
    MarilaFiles names = files();
    std::string* name = c.missing == "nrl"   ? &names.rules
                        : c.missing == "exc" ? &names.exceptions
                        : c.missing == "abr" ? &names.abbreviations
                        : c.missing == "pro" ? &names.prosody
                                             : &names.diphones;
    *name += ".none";
    EXPECT_FALSE(engine.load(*fs, names)) << c.missing;
    EXPECT_EQ(engine.engineMessage(), c.message) << c.missing;
    EXPECT_EQ(engine.messages(), c.messages) << c.missing;
  }
  // The bad duration only adds a message and loading goes on; the missing third section then adds
  // the second message and fails the load.
  write("pro", "[DURAÇÃO]\na=cem\n[CHAVES]\n"_cp);
  EXPECT_FALSE(engine.load(*fs, files()));
  FakeConsole console;
  showLoadMessages(engine, console);
  std::vector<std::string> shown = {std::string("Configuração da prosódia: fonema errado: a=cem"_cp),
                                    std::string("Prosódia: especificações ausentes"_cp)};
  EXPECT_EQ(console.writtenLines(), shown);
  EXPECT_EQ(console.spoken, shown);
}

TEST_F(MarilaEngineLoad, FilesFromTheSettings) {
  MarilaFiles defaults = marilaFiles(settings());
  EXPECT_EQ(defaults.rules, "c:\\ondrel\\marilatts\\portug.nrl");
  EXPECT_EQ(defaults.diphones, "c:\\ondrel\\marilatts\\portug.dfn");
  // DIR has no final separator here, so marilaFiles adds "\\" before the base name.
  userIni("[MARILATTS]\nDIR=" + folder.path() + "/dados\nBASE=voz\n");
  MarilaFiles named = marilaFiles(settings());
  EXPECT_EQ(named.prosody, folder.path() + "/dados\\voz.pro");
  EXPECT_TRUE(engine.load(*fs, named));
}

}  // namespace
}  // namespace tamiral
