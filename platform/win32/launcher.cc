// Opening programs, documents and addresses as the desktop does: ShellExecute.
#include <windows.h>
#include <shellapi.h>

#include "platform/launcher.h"
#include "platform/processes.h"
#include "platform/win32/wide.h"

namespace tamiral {

namespace {

bool isFolder(std::string_view path) {
  DWORD attributes = GetFileAttributesW(wideFromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void shellOpen(std::string_view target, std::string_view parameter, std::string_view folder) {
  std::wstring file = wideFromUtf8(target), parameters = wideFromUtf8(parameter);
  // A folder that does not exist leaves the program in ours.
  std::wstring directory = isFolder(folder) ? wideFromUtf8(folder) : std::wstring();
  ShellExecuteW(nullptr, L"open", file.c_str(), parameters.empty() ? nullptr : parameters.c_str(),
                directory.empty() ? nullptr : directory.c_str(), SW_SHOWNORMAL);
}

class ShellLauncher : public Launcher {
 public:
  void open(std::string_view program, std::string_view parameter, std::string_view folder) override {
    std::string executable = findExecutable(std::string(program));
    if (executable.empty()) {
      openWithDesktop(program, folder);
      return;
    }
    shellOpen(executable, parameter, folder);
  }
  void openWithDesktop(std::string_view target, std::string_view folder) override { shellOpen(target, {}, folder); }
};

}  // namespace

// The shell starts programs on its own; none becomes our child.
std::unique_ptr<Launcher> makeSystemLauncher(std::shared_ptr<ProcessLauncher>) { return std::make_unique<ShellLauncher>(); }
std::unique_ptr<Launcher> makeSystemLauncher() { return std::make_unique<ShellLauncher>(); }

}  // namespace tamiral
