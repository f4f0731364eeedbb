/*
 * Tests wildcard matching, temporary files and how script paths reach native files. PathTest
 * points drive c at a temporary folder through TAMIRAL_DRIVE_C. LayeredDriveTest unsets that
 * variable and points HOME at the temporary folder, so drive c layers the user's folder over the
 * build tree. Each fixture sets its environment before calling makeSystemFileSystem and puts it
 * back in its destructor. Tests that change the working folder restore it.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "text/cp1252.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace tamiral {
namespace {

// Covers the "*.*" case with no dot, the "x.*" case with no extension, and case folding of
// Windows-1252 accented letters through the _cp literals. An empty pattern matches nothing.
TEST(MatchesPattern, WindowsWildcards) {
  struct Case {
    std::string_view name, pattern;
    bool matches;
  } cases[] = {
      {"a.txt", "*.*", true},      {"semponto", "*.*", true},   {"a.txt", "*.TXT", true},
      {"a.txt", "?.txt", true},    {"ab.txt", "?.txt", false},  {"a.txt.bak", "*.txt", false},
      {"LEIA", "leia.*", true},    {"leia.me", "leia.*", true}, {"x", "", false},
      {"ação.txt"_cp, "AÇÃO.*"_cp, true}, {"abc", "a*c", true}, {"abbbc", "a*b*c", true}, {"ab", "a*c", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " ~ " + std::string(c.pattern));
    EXPECT_EQ(matchesPattern(c.name, c.pattern), c.matches);
  }
}

TEST(TemporaryFiles, EachIsNewPrivateAndInTheTemporaryFolder) {
  TempFolder folder;
  // TMPDIR ends in '/', yet the paths are expected to start with exactly one '/' before
  // "tamiral-". A doubled separator would fail these checks.
  ScopedEnvironment tmpdir("TMPDIR", folder.path() + "/");
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::string first, second;
  std::unique_ptr<File> a = fs->createTemporary(".bmp", first);
  std::unique_ptr<File> b = fs->createTemporary(".bmp", second);
  ASSERT_TRUE(a && b);
  EXPECT_NE(first, second);
  for (const std::string& path : {first, second}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(path.starts_with(folder.path() + "/tamiral-"));
    EXPECT_TRUE(path.ends_with(".bmp"));
    // Masking with perms::all leaves only the permission bits, so the file must be readable and
    // writable by its owner and by no one else.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  EXPECT_EQ(a->write("abc", 3), 3);
  a->close();
  EXPECT_EQ(readWholeFile(*fs, first), "abc");
  EXPECT_TRUE(fs->removeFile(first));
  EXPECT_TRUE(fs->removeFile(second));
  // The folder is empty only if the two removals took everything createTemporary made.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));

  // A folder that does not exist is no place for them.
  ScopedEnvironment missing("TMPDIR", folder.path() + "/nada");
  // With TMPDIR naming a missing folder, the file is still made, under /tmp.
  std::unique_ptr<File> c = fs->createTemporary(".bmp", first);
  ASSERT_TRUE(c);
  EXPECT_TRUE(first.starts_with("/tmp/tamiral-"));
  EXPECT_TRUE(fs->removeFile(first));
}

class PathTest : public ::testing::Test {
 protected:
  // TAMIRAL_DRIVE_C is set before the file system is made. The destructor unsets it so later
  // fixtures do not inherit it.
  PathTest() {
    setenv("TAMIRAL_DRIVE_C", (folder.path() + "/c").c_str(), 1);
    fs = makeSystemFileSystem();
  }
  ~PathTest() override { unsetenv("TAMIRAL_DRIVE_C"); }

  TempFolder folder;
  std::unique_ptr<FileSystem> fs;
};

// Script paths with any case and either separator map to the name on disk. A component that does
// not exist, "novo", keeps its spelling as written. A native absolute path written with '\' and
// changed case also maps back to the on-disk folder.
TEST_F(PathTest, WindowsPathsReachTheirFiles) {
  folder.write("c/ondrel/clipora-light/som/CPQBUSCA.wav", "busca");
  folder.write("c/ondrel/clipora-light/som/cpdigp.wav", "digito");
  std::string base = folder.path() + "/c/ondrel/clipora-light";
  struct Case {
    std::string path;
    std::string native;
  } cases[] = {
      {"c:\\ondrel\\clipora-light\\som\\CPQBUSCA.wav", base + "/som/CPQBUSCA.wav"},
      {"C:\\ONDREL\\Clipora-Light\\SOM\\cpqbusca.WAV", base + "/som/CPQBUSCA.wav"},
      {"c:/ondrel/clipora-light/som/CPDIGP.wav", base + "/som/cpdigp.wav"},
      {"c:\\ondrel\\novo\\Arquivo.txt", folder.path() + "/c/ondrel/novo/Arquivo.txt"},  // new names kept as written
      {folder.path() + "\\C\\Ondrel", base.substr(0, base.rfind('/'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(fs->nativePath(c.path), c.native);
  }
  EXPECT_TRUE(fs->isFile("C:\\ONDREL\\CLIPORA-LIGHT\\SOM\\CPDIGP.WAV"));
}

TEST_F(PathTest, RelativePathsMatchCaseToo) {
  folder.write("Temp/Pag1", "x");
  // The working folder is saved here and restored at the end, so later tests see the folder they
  // started in.
  std::string start = fs->workingFolder();
  ASSERT_TRUE(fs->changeFolder(folder.path()));
  EXPECT_TRUE(fs->isFile("temp\\pag1"));
  // ".." followed by this folder's own name leads back into it, with case folding applied after
  // the climb.
  EXPECT_TRUE(fs->isFile("..\\" + std::filesystem::path(folder.path()).filename().string() + "\\TEMP\\PAG1"));
  ASSERT_TRUE(fs->changeFolder(start));
}

TEST_F(PathTest, AccentedNamesAreUtf8OnDiskAndWindows1252InListings) {
  // The literal is written without _cp, so the name is stored on disk in UTF-8. Lookups and
  // listings use Windows-1252 instead.
  folder.write("ação.txt", "x");
  EXPECT_TRUE(fs->isFile(folder.path() + std::string("/AÇÃO.TXT"_cp)));
  std::optional<std::vector<DirectoryEntry>> entries = fs->list(folder.path() + "/*.txt");
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ(entries->front().name, "ação.txt"_cp);
}

TEST_F(PathTest, NamesWithAZeroByteNameNothing) {
  std::string target = folder.write("alvo", "fica");
  folder.write("pasta/x", "");
  // The explicit length keeps the zero byte. Cut at the zero byte, this name would be the target
  // itself, so a write or replace on it would damage the target.
  std::string zero = target + std::string("\0.bak", 5);
  // Cut at the zero byte, this would be "pasta", which exists, so changeFolder would then succeed.
  std::string zeroFolder = folder.path() + "/pasta" + std::string("\0x", 2);
  EXPECT_FALSE(fs->isFile(zero));
  for (OpenMode mode : {OpenMode::kRead, OpenMode::kWrite, OpenMode::kAppend, OpenMode::kCreateNew})
    EXPECT_EQ(fs->open(zero, mode), nullptr);
  EXPECT_FALSE(fs->removeFile(zero));
  EXPECT_FALSE(fs->rename(zero, folder.path() + "/novo"));
  EXPECT_FALSE(fs->replace(target, zero));
  EXPECT_FALSE(fs->makeFolder(zero));
  EXPECT_FALSE(fs->removeFolder(zeroFolder));
  EXPECT_FALSE(fs->changeFolder(zeroFolder));
  EXPECT_EQ(fs->list(zeroFolder + "/*"), std::nullopt);
  // The target keeps its contents, so no mode opened it through the cut-short name.
  EXPECT_EQ(contentsOf(target), "fica");
}

TEST_F(PathTest, OpenModes) {
  std::string name = folder.path() + "/f";
  EXPECT_EQ(fs->open(name, OpenMode::kRead), nullptr);
  EXPECT_EQ(fs->open(name, OpenMode::kAppend), nullptr);
  // The returned file is a temporary that closes at the end of the statement. The file it created
  // stays, so the second kCreateNew finds the name taken.
  ASSERT_NE(fs->open(name, OpenMode::kCreateNew), nullptr);
  EXPECT_EQ(fs->open(name, OpenMode::kCreateNew), nullptr);
  EXPECT_EQ(fs->open(folder.path(), OpenMode::kRead), nullptr);  // a folder is not a file
}

}  // namespace
}  // namespace tamiral

namespace tamiral {
namespace {

// Without TAMIRAL_DRIVE_C drive c is layered: the user's folder over the
// build tree's (which carries the video client's sounds).
class LayeredDriveTest : public ::testing::Test {
 protected:
  // HOME points at the temporary folder, so the user's layer is its .local/share/tamiral/drive_c.
  // The working folder is saved too, because the test changes it.
  LayeredDriveTest() : oldHome(std::getenv("HOME") ? std::getenv("HOME") : "") {
    unsetenv("TAMIRAL_DRIVE_C");
    setenv("HOME", folder.path().c_str(), 1);
    here = std::filesystem::current_path();
    fs = makeSystemFileSystem();
  }
  ~LayeredDriveTest() override {
    std::filesystem::current_path(here);
    setenv("HOME", oldHome.c_str(), 1);
  }

  TempFolder folder;
  std::string oldHome;
  std::filesystem::path here;
  std::unique_ptr<FileSystem> fs;
};

TEST_F(LayeredDriveTest, ReadsFallThroughAndWritesGoToTheUsersFolder) {
  const std::string client = "c:\\ondrel\\clipora-light\\";
  const std::string user = folder.path() + "/.local/share/tamiral/drive_c/ondrel/clipora-light";
  // This relies on the build tree holding the client's sounds; without them the rest of the test
  // is meaningless.
  ASSERT_TRUE(fs->isFile(client + "som\\cpinic.wav")) << "the build tree's sounds";

  // Written: the user's folder is made; the build tree is left alone.
  std::unique_ptr<File> file = fs->open(client + "clipora-light.cfg", OpenMode::kWrite);
  ASSERT_TRUE(file);
  file->write("192\n", 4);
  file->close();
  EXPECT_TRUE(std::filesystem::exists(user + "/clipora-light.cfg"));
  EXPECT_EQ(fs->nativePath(client + "clipora-light.cfg"), user + "/clipora-light.cfg");

  // The user's folder does not hide the lower layer: relative names from
  // the working folder see both, and new ones are the user's.
  ASSERT_TRUE(fs->changeFolder(client));
  EXPECT_TRUE(fs->isFile("clipora-light.cfg"));
  EXPECT_TRUE(fs->isFile("som\\cpinic.wav"));
  EXPECT_TRUE(fs->makeFolder("temp"));
  EXPECT_TRUE(std::filesystem::is_directory(user + "/temp"));
  EXPECT_FALSE(fs->isFile("som\\nao-existe.wav"));
}

TEST_F(LayeredDriveTest, AMissingExeIsTheNameWithoutIt) {
  const std::string user = folder.path() + "/.local/share/tamiral/drive_c/ondrel/clipora-light";
  folder.write(".local/share/tamiral/drive_c/ondrel/clipora-light/bin/ferramenta", "x");
  // With no "ferramenta.exe" in either layer, the name without ".exe" is used. nativePath also
  // drops the extension.
  EXPECT_TRUE(fs->isFile("c:\\ondrel\\clipora-light\\bin\\ferramenta.exe"));
  EXPECT_EQ(fs->nativePath("c:\\ondrel\\clipora-light\\bin\\ferramenta.exe"), user + "/bin/ferramenta");
  EXPECT_FALSE(fs->isFile("c:\\ondrel\\clipora-light\\bin\\outra.exe"));
}

// A folder the user's layer has too lists the user's entries; an exact name
// only a lower layer has (or the "x" of an "x.exe") is still found by name.
TEST_F(LayeredDriveTest, AnExactNameIsFoundInALowerLayer) {
  folder.write(".local/share/tamiral/drive_c/ondrel/clipora-light/bin/ferramenta", "x");
  folder.write(".local/share/tamiral/drive_c/ondrel/clipora-light/som/meu.wav", "x");
  auto names = [this](const std::string& pattern) {
    std::vector<std::string> found;
    // A folder that cannot be read counts as no entries.
    for (const DirectoryEntry& entry : fs->list(pattern).value_or(std::vector<DirectoryEntry>{})) found.push_back(entry.name);
    return found;
  };
  // The som folder exists in the user's layer, yet an exact name found only in the build tree is
  // still listed.
  EXPECT_EQ(names("c:\\ondrel\\clipora-light\\som\\cpinic.wav"), std::vector<std::string>{"cpinic.wav"});
  EXPECT_EQ(names("c:\\ondrel\\clipora-light\\bin\\ferramenta.exe"), std::vector<std::string>{"ferramenta.exe"});
  EXPECT_TRUE(names("c:\\ondrel\\clipora-light\\bin\\outra.exe").empty());
  EXPECT_TRUE(names("c:\\ondrel\\clipora-light\\bin\\nada*").empty());
  // A wildcard lists only the user's layer for a folder it has, so the build tree's cpinic.wav is
  // absent here.
  EXPECT_EQ(names("c:\\ondrel\\clipora-light\\som\\*.wav"), std::vector<std::string>{"meu.wav"});
}

}  // namespace
}  // namespace tamiral
