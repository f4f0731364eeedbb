// A small Windows program the tests start as a child, under several names
// (copied as dormir_tamiral.exe, cat.exe, ...); what it does follows from its
// own file name, or from its first word when it runs as win32_child.exe:
//   dormir_tamiral SECONDS   sleeps, never reading its input
//   cat                      copies its input to its output until the input ends
//   dois_fluxos              writes a line to its output and one to its error
//   marca FILE               writes its command line after its own name, and
//                            its working folder, to FILE (one per line)
//   mesa SECONDS             asks for the desktop window, so wine starts its
//                            desktop process now, and keeps it open by sleeping
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

void writeAll(HANDLE handle, const char* bytes, DWORD size) {
  while (size > 0) {
    DWORD put = 0;
    if (!WriteFile(handle, bytes, size, &put, nullptr) || put == 0) return;
    bytes += put;
    size -= put;
  }
}

std::wstring lowerName(const wchar_t* path) {
  std::wstring name = path;
  size_t slash = name.find_last_of(L"\\/");
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  for (wchar_t& c : name) c = static_cast<wchar_t>(towlower(c));
  if (name.size() > 4 && name.ends_with(L".exe")) name.resize(name.size() - 4);
  return name;
}

// The command line after the program's own name, as the parent wrote it.
std::wstring commandTail() {
  const wchar_t* line = GetCommandLineW();
  bool quoted = false;
  while (*line && (quoted || (*line != L' ' && *line != L'\t'))) {
    if (*line == L'"') quoted = !quoted;
    ++line;
  }
  if (*line) ++line;
  return line;
}

std::string utf8(const std::wstring& text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

int mark(const wchar_t* file) {
  wchar_t folder[MAX_PATH];
  DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
  std::string text = utf8(commandTail()) + "\n" + utf8(std::wstring(folder, length)) + "\n";
  // Written under another name and moved in place, so it is seen whole.
  std::wstring partial = std::wstring(file) + L".part";
  HANDLE out = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 2;
  writeAll(out, text.data(), static_cast<DWORD>(text.size()));
  CloseHandle(out);
  return MoveFileExW(partial.c_str(), file, MOVEFILE_REPLACE_EXISTING) ? 0 : 2;
}

int copyInput() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE), out = GetStdHandle(STD_OUTPUT_HANDLE);
  char bytes[4096];
  DWORD got = 0;
  while (ReadFile(in, bytes, sizeof bytes, &got, nullptr) && got > 0) writeAll(out, bytes, got);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring role = lowerName(argv[0]);
  int first = 1;
  if (role == L"win32_child" && argc > 1) role = argv[first++];
  if (role == L"dormir_tamiral" || role == L"mesa") {
    if (role == L"mesa") GetDesktopWindow();
    Sleep(argc > first ? static_cast<DWORD>(_wtoi(argv[first]) * 1000) : 1000);
    return 0;
  }
  if (role == L"cat") return copyInput();
  if (role == L"dois_fluxos") {
    writeAll(GetStdHandle(STD_OUTPUT_HANDLE), "sa\xC3\xAD" "da\r\n", 8);
    writeAll(GetStdHandle(STD_ERROR_HANDLE), "erro\r\n", 6);
    return 0;
  }
  if (role == L"marca" && argc > first) return mark(argv[first]);
  return 1;
}
