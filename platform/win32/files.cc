/*
 * Whole-file reads, appends and existence checks on UTF-8 native paths, each opening its own
 * handle with full sharing and closing it before returning, plus the conversion of CP-1252 runtime
 * paths to that UTF-8 form.
 */
#include <windows.h>

#include "platform/files.h"
#include "platform/win32/wide.h"
#include "text/cp1252.h"

namespace tamiral {

// Native paths are UTF-8 here; a zero byte would end the name early for the
// OS, so such a name names nothing.
bool readWholeFile(const std::string& nativePath, std::string& contents) {
  if (nativePath.find('\0') != std::string::npos) return false;
  HANDLE file = CreateFileW(wideFromUtf8(nativePath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Cleared only once the file opens, so a missing file leaves contents as they were; a failing
  // read keeps what came before it and returns false.
  contents.clear();
  char buffer[65536];
  DWORD got = 0;
  bool ok;
  while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr)) && got > 0) contents.append(buffer, got);
  CloseHandle(file);
  return ok;
}

bool appendToFile(const std::string& nativePath, std::string_view bytes) {
  if (nativePath.find('\0') != std::string::npos) return false;
  HANDLE file = CreateFileW(wideFromUtf8(nativePath).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  while (!bytes.empty()) {
    DWORD put = 0;
    // A failed or zero-byte write stops the loop, and the bytes left over make the result false.
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) || put == 0) break;
    bytes.remove_prefix(put);
  }
  return CloseHandle(file) && bytes.empty();
}

bool fileExists(const std::string& nativePath) {
  if (nativePath.find('\0') != std::string::npos) return false;
  DWORD attributes = GetFileAttributesW(wideFromUtf8(nativePath).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Windows paths are native: only the text changes to UTF-8.
std::string nativePath(std::string_view path) { return cp1252ToUtf8(path); }

}  // namespace tamiral
