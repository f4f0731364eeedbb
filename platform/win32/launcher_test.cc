#include "platform/launcher.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/win32/wide.h"
#include "tests/support/temp_folder.h"

namespace tamiral {
namespace {

std::string backslashed(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// The started program runs on its own; this waits for the file it leaves
// (written elsewhere and moved in place, so it appears whole).
std::string waitForFile(const std::string& path) {
  for (int i = 0; i < 1000 && GetFileAttributesW(wideFromUtf8(path).c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
  return contentsOf(path);
}

std::string childProgram() {
  wchar_t full[MAX_PATH];
  DWORD length = GetFullPathNameW(wideFromUtf8(TAMIRAL_WIN32_CHILD).c_str(), MAX_PATH, full, nullptr);
  return utf8FromWide(std::wstring_view(full, length));
}

TEST(SystemLauncher, StartsAProgramWithItsParameterInTheFolder) {
  TempFolder folder;
  std::string here = backslashed(folder.path());
  makeSystemLauncher()->open(childProgram(), "marca \"um nome.txt\"", here);
  EXPECT_EQ(waitForFile(here + "\\um nome.txt"), "marca \"um nome.txt\"\n" + here + "\n");
}

TEST(SystemLauncher, FindsABareProgramNameOnThePath) {
  TempFolder folder;
  std::string here = backslashed(folder.path());
  std::string bin = here + "\\bin";
  CreateDirectoryW(wideFromUtf8(bin).c_str(), nullptr);
  ASSERT_TRUE(CopyFileW(wideFromUtf8(childProgram()).c_str(), wideFromUtf8(bin + "\\marca.exe").c_str(), FALSE));
  // Through the C runtime, which keeps its own copy of the environment.
  const char* path = std::getenv("PATH");
  std::string before = path ? path : "";
  _putenv_s("PATH", (bin + ";" + before).c_str());
  makeSystemLauncher()->open("marca", "saida", here);
  _putenv_s("PATH", before.c_str());
  EXPECT_EQ(waitForFile(here + "\\saida"), "saida\n" + here + "\n");
}

}  // namespace
}  // namespace tamiral
