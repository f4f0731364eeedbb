/*
 * Tests the folder commands in a scratch folder; as the expected messages show, "@" in a script
 * line stands for that folder. Most cases run a command, then check both its result and the real
 * files on disk, and check what the console printed. ReplicaFaultTest builds its own runtime over
 * a FaultyFileSystem to simulate a full disk or a failing read. A table test checks readableSize
 * on its own.
 */
#include "commands/folder_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "text/cp1252.h"
#include "tests/support/scratch_fixture.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/portuguese_numbers.h"
#include "tests/support/temp_folder.h"

namespace tamiral {
namespace {

class FolderCommandTest : public ScratchFolderTest {
 protected:
  // The start folder is recorded because DIR TROCA changes the working folder, and the destructor
  // puts it back for the tests that follow.
  FolderCommandTest() : startFolder(fs->workingFolder()) {}
  ~FolderCommandTest() override { fs->changeFolder(startFolder); }

  // Checks the real disk directly, without going through the runtime.
  bool exists(std::string_view name) { return std::filesystem::exists(path(name)); }

  std::string startFolder;
};

TEST_F(FolderCommandTest, RemoveReportsUnlessQuiet) {
  folder.write("a.txt", "x");
  EXPECT_TRUE(run("REMOVE \"@/a.txt\""));
  EXPECT_FALSE(exists("a.txt"));
  // Removing a file that is already gone succeeds silently with the quiet mark.
  EXPECT_TRUE(run("REMOVE \"@/a.txt\" &"));
  EXPECT_EQ(console.written, "");
  EXPECT_FALSE(run("REMOVE \"@/a.txt\""));
  EXPECT_EQ(console.written, "Erro no apagamento do arquivo " + path("a.txt") + "\n");
  // An empty name fails without any message.
  EXPECT_FALSE(run("REMOVE \"\""));
}

// A name holding a zero byte would reach the file named by the part before
// it: the command fails and that file is left alone.
TEST_F(FolderCommandTest, NamesWithAZeroByteFailAndTouchNothing) {
  folder.write("alvo.txt", "fica");
  // Built with an explicit length of 5, because a constructor taking only a char pointer would
  // stop at the zero byte.
  setVar("n", path("alvo.txt") + std::string("\0.bak", 5));
  for (std::string line : {"REMOVE $n", "RENOMEIA $n \"@/outro.txt\"", "REPLICA \"@/alvo.txt\" $n"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(run(line));
  }
  EXPECT_EQ(contentsOf(path("alvo.txt")), "fica");
  // Exactly one entry remains: nothing was renamed, copied or created.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(FolderCommandTest, RenameNeverReplacesAndQuietSucceeds) {
  folder.write("a.txt", "A");
  folder.write("b.txt", "B");
  // Renaming onto an existing file fails, and that file keeps its contents.
  EXPECT_FALSE(run("RENOMEIA \"@/a.txt\" \"@/b.txt\""));
  EXPECT_EQ(contentsOf(path("b.txt")), "B");
  EXPECT_TRUE(run("RENOMEIA \"@/a.txt\" \"@/b.txt\" &"));
  EXPECT_TRUE(run("RENOMEIA \"@/a.txt\" \"@/c.txt\""));
  EXPECT_EQ(contentsOf(path("c.txt")), "A");
  // Text after the second name fails the command.
  EXPECT_FALSE(run("RENOMEIA \"@/c.txt\" \"@/d.txt\" sobra"));
}

TEST_F(FolderCommandTest, ReplicaCopiesEveryByte) {
  std::string data;
  // The 70000 bytes take three copy blocks, and because 7 is odd, every 256 steps of i cover each
  // byte value, including zero.
  for (int i = 0; i < 70000; ++i) data += static_cast<char>((i * 7) & 0xFF);
  folder.write("origem.bin", data);
  folder.write("destino.bin", "antigo");
  ASSERT_TRUE(run("REPLICA \"@/origem.bin\" \"@/destino.bin\""));
  EXPECT_EQ(contentsOf(path("destino.bin")), data);
  // A missing source fails without a message.
  EXPECT_FALSE(run("REPLICA \"@/falta.bin\" \"@/x.bin\""));
  EXPECT_EQ(console.written, "");
  EXPECT_TRUE(run("REPLICA \"@/falta.bin\" \"@/x.bin\" &"));
  EXPECT_FALSE(exists("x.bin"));
  // Only origem.bin and destino.bin remain.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);  // no temporary left
}

// Links planted at the names a temporary could take (a live one, a dangling
// one, the old fixed name) are passed over: neither their targets nor the
// links change, and the copy lands in the destination.
TEST_F(FolderCommandTest, ReplicaNeverWritesThroughALinkAtItsTemporaryName) {
  folder.write("origem.txt", "novo");
  folder.write("alvo.txt", "intacto");
  for (std::string_view name : {"destino.txt.~0", "destino.txt.~replica"})
    std::filesystem::create_symlink(path("alvo.txt"), path(std::string(name)));
  // A dangling link: a copy written through it would create nada.txt.
  std::filesystem::create_symlink(path("nada.txt"), path("destino.txt.~1"));
  ASSERT_TRUE(run("REPLICA \"@/origem.txt\" \"@/destino.txt\""));
  EXPECT_EQ(contentsOf(path("destino.txt")), "novo");
  EXPECT_FALSE(std::filesystem::is_symlink(path("destino.txt")));
  EXPECT_EQ(contentsOf(path("alvo.txt")), "intacto");
  EXPECT_FALSE(exists("nada.txt"));
  for (std::string_view name : {"destino.txt.~0", "destino.txt.~1", "destino.txt.~replica"})
    EXPECT_TRUE(std::filesystem::is_symlink(path(std::string(name)))) << name;
}

TEST_F(FolderCommandTest, DirCreatesChangesAndRemovesFolders) {
  EXPECT_TRUE(run("DIR CRIA \"@/nova\""));
  EXPECT_TRUE(std::filesystem::is_directory(path("nova")));
  // The parent folder "a" does not exist, so this creation fails and is reported.
  EXPECT_FALSE(run("DIR CRIA \"@/a/b\""));
  EXPECT_EQ(console.written, std::string("Erro no processamento do diretório "_cp) + path("a/b") + "\n");
  EXPECT_TRUE(run("DIR CRIA \"@/a/b\" &"));
  EXPECT_TRUE(run("DIR TROCA \"@/nova\""));
  // A relative name opened after TROCA lands inside the new folder.
  ASSERT_TRUE(exec("ABRE #1 \"relativo.txt\" &"));
  ASSERT_TRUE(exec("FECHA #1"));
  EXPECT_TRUE(exists("nova/relativo.txt"));
  EXPECT_TRUE(exec("DIR TROCA \"..\""));
  // The folder still holds relativo.txt, so removing it fails.
  EXPECT_FALSE(run("DIR REMOVE \"@/nova\""));  // not empty
  EXPECT_FALSE(exec("DIR MUDA x"));
  EXPECT_FALSE(exec("DIR CRIA"));
}

TEST_F(FolderCommandTest, BuscaWalksFilesThenEnds) {
  folder.write("b.txt", "");
  folder.write("A.txt", "");
  folder.write("c.dat", "");
  folder.write(".oculto.txt", "");
  std::filesystem::create_directory(path("pasta.txt"));
  std::vector<std::string> found;
  ASSERT_TRUE(run("BUSCA f \"@/*.txt\""));
  while (!var("f").empty()) {
    found.push_back(var("f"));
    ASSERT_TRUE(exec("BUSCA f PRÓXIMO"_cp));
  }
  // The hidden file, the folder named pasta.txt and c.dat are all left out.
  EXPECT_EQ(found, (std::vector<std::string>{"A.txt", "b.txt"}));
  // Once the search is over, PROXIMO keeps giving empty.
  ASSERT_TRUE(exec("BUSCA f PROXIMO"));
  EXPECT_EQ(var("f"), "");
  // A pattern with no match succeeds and stores an empty name.
  EXPECT_TRUE(run("BUSCA f \"@/*.nada\""));
  EXPECT_EQ(var("f"), "");
  EXPECT_FALSE(exec("BUSCA f PROXIMO x"));
}

TEST_F(FolderCommandTest, BuscaForFolders) {
  std::filesystem::create_directory(path("sub"));
  folder.write("arquivo", "");
  ASSERT_TRUE(run("BUSCA d DIR \"@/*.*\""));
  std::vector<std::string> found;
  while (!var("d").empty()) {
    found.push_back(var("d"));
    ASSERT_TRUE(exec("BUSCA d DIR PROXIMO"));
  }
  // The file is skipped, while "." and ".." come back as folders.
  EXPECT_EQ(found, (std::vector<std::string>{".", "..", "sub"}));
  ASSERT_TRUE(exec("BUSCA d FIM"));
}

TEST_F(FolderCommandTest, BuscaWithoutPatternGivesTheWorkingFolder) {
  ASSERT_TRUE(run("DIR TROCA \"@/\""));
  for (std::string_view line : {"BUSCA d", "BUSCA d DIR", "BUSCA d dir"}) {
    SCOPED_TRACE(line);
    ASSERT_TRUE(exec(line));
    // Compared after canonical, because the working folder is reported as a resolved path.
    EXPECT_EQ(var("d"), std::filesystem::canonical(folder.path()).string());
  }
  // BUSCA fails with no variable, and also with extra text after the pattern.
  EXPECT_FALSE(exec("BUSCA"));
  EXPECT_FALSE(exec("BUSCA d \"*\" x"));
}

TEST_F(FolderCommandTest, Sizes) {
  folder.write("f1536", std::string(1536, 'x'));
  // TAMARQ ignores the words after the variable.
  ASSERT_TRUE(run("TAMARQ \"@/f1536\" t resto ignorado"));
  EXPECT_EQ(var("t"), "1536");
  char separator;
  {
    PortugueseNumbers portuguese;
    // The separator is read while PortugueseNumbers is in scope, because HTAMARQ uses the
    // separator in force then: 1536 / 1024 gives 1 + separator + "50KB".
    separator = portuguese.separator();
    ASSERT_TRUE(run("HTAMARQ \"@/f1536\" h"));
  }
  EXPECT_EQ(var("h"), std::string("1") + separator + "50KB");
  EXPECT_FALSE(run("TAMARQ \"@/falta\" t"));
  EXPECT_EQ(console.written, "Erro na abertura do arquivo " + path("falta") + "\n");
}

TEST(ReadableSize, Units) {
  struct Case {
    uint64_t bytes;
    char separator;
    std::string_view text;
  } cases[] = {
      {1536, ',', "1,50KB"},       {1536, '.', "1.50KB"},         {500, ',', "500,00 B"},
      {0, ',', "0,00 B"},          {3 * 1024 * 1024, ',', "3,00 MB"}, {uint64_t{5} << 30, '.', "5.00GB"},
      {uint64_t{2} << 40, '.', "2.00 TB"}, {uint64_t{3} << 50, '.', "3.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(readableSize(c.bytes, c.separator), c.text);
  }
}

class ReplicaFaultTest : public ::testing::Test {
 protected:
  FakeConsole console;
  FakeClock clock;
  FaultyFileSystem fs;
  // rt is declared after console, clock and fs, so those are built before the runtime that takes
  // them.
  Runtime rt{console, clock, fs};
  TempFolder folder;
};

TEST_F(ReplicaFaultTest, AFullDiskLeavesTheOldDestinationAndNoPartialFile) {
  resetEngine(rt);
  folder.write("origem", std::string(70000, 'a'));
  folder.write("destino", "antigo");
  // Room for the first 30000-byte block but not the second, so the copy fails partway.
  fs.setFreeBytes(40000);
  std::string line = "REPLICA \"" + folder.path() + "/origem\" \"" + folder.path() + "/destino\"";
  EXPECT_FALSE(executeLine(rt, line, false));
  EXPECT_EQ(console.written, "Erro na escrita de arquivo " + folder.path() + "/destino\n");
  EXPECT_EQ(contentsOf(folder.path() + "/destino"), "antigo");
  // Only origem and the old destino remain, and fs.openFiles() shows every file was closed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
  EXPECT_EQ(fs.openFiles(), 0);
}

TEST_F(ReplicaFaultTest, AReadErrorIsReportedWithTheSourceName) {
  resetEngine(rt);
  folder.write("origem", std::string(70000, 'a'));
  // The first block reads, then the read fails; no destination file appears.
  fs.setReadableBytes(30000);
  std::string line = "REPLICA \"" + folder.path() + "/origem\" \"" + folder.path() + "/destino\"";
  EXPECT_FALSE(executeLine(rt, line, false));
  EXPECT_EQ(console.written, "Erro no processamento de arquivo " + folder.path() + "/origem\n");
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "/destino"));
}

}  // namespace
}  // namespace tamiral
