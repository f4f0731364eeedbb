#include <windows.h>
#include <shlobj.h>

#include <iterator>

#include "platform/environment.h"
#include "platform/win32/wide.h"

namespace tamiral {

namespace {

std::string variable(const wchar_t* name) {
  wchar_t buffer[32768];
  DWORD length = GetEnvironmentVariableW(name, buffer, static_cast<DWORD>(std::size(buffer)));
  if (length == 0 || length >= std::size(buffer)) return {};
  return utf8FromWide(std::wstring_view(buffer, length));
}

std::string runningProgramFolder() {
  wchar_t buffer[32768];
  DWORD length = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
  if (length == 0 || length >= std::size(buffer)) return ".";
  std::wstring path(buffer, length);
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? "." : utf8FromWide(path.substr(0, slash));
}

std::string knownFolder(int id) {
  wchar_t buffer[MAX_PATH];
  if (SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, buffer) != S_OK) return {};
  return utf8FromWide(buffer);
}

}  // namespace

// The regional settings' own decimal separator.
char userDecimalSeparator() {
  wchar_t separator[4] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 4) > 0 && separator[0] == L',') return ',';
  return '.';
}

// The per-user application-data folder, unless XDG_CONFIG_HOME names another
// (as on Linux): how tests and portable set-ups give the runtime a settings
// folder of their own, since Windows itself sets APPDATA for every process.
Environment readEnvironment() {
  Environment env;
  env.configHome = variable(L"XDG_CONFIG_HOME");
  if (env.configHome.empty()) env.configHome = knownFolder(CSIDL_APPDATA);
  env.programFolder = runningProgramFolder();
  env.linesFromText = variable(L"TAMIRAL_LINES_FROM_TEXT") == "1";
  wchar_t windows[MAX_PATH];
  UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  env.systemFolder = length > 0 && length < MAX_PATH ? utf8FromWide(std::wstring_view(windows, length)) : "C:\\Windows";
  return env;
}

}  // namespace tamiral
