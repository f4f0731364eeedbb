/*
 * Provides Windows forms of the small program helpers: finding a program, testing whether a path
 * exists, reading and writing on C runtime descriptors without waiting, and listing running
 * programs. Each descriptor is turned into its Windows handle with _get_osfhandle before any
 * system call.
 */
#include <io.h>
#include <windows.h>
#include <tlhelp32.h>

#include "platform/processes.h"
#include "platform/programs.h"
#include "platform/win32/wide.h"

namespace tamiral {

// An empty name finds nothing, and findExecutable's empty result for no match also becomes
// nullopt.
std::optional<std::string> findProgram(std::string_view program, std::string_view folder) {
  if (program.empty()) return std::nullopt;
  std::string found = findExecutable(std::string(program), std::string(folder));
  if (found.empty()) return std::nullopt;
  return found;
}

// Any attributes count, so a folder exists as well as a file.
bool pathExists(std::string_view path) {
  return GetFileAttributesW(wideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string readWaitingBytes(int fd, size_t limit) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (fd < 0 || handle == INVALID_HANDLE_VALUE) return {};
  // A pipe is read only as far as it holds, so this never waits.
  DWORD available = 0;
  // A pipe is peeked first; a failed peek or nothing waiting returns empty without ever calling
  // ReadFile.
  if (GetFileType(handle) == FILE_TYPE_PIPE &&
      (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) || available == 0))
    return {};
  // On a pipe the read is capped at what is waiting, e.g. 100 bytes waiting with a limit of 65535
  // reads 100; other handles read up to the limit.
  std::string bytes(std::min<size_t>(limit, available ? available : limit), '\0');
  DWORD got = 0;
  if (!ReadFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) || got == 0) return {};
  bytes.resize(got);
  return bytes;
}

// Returns what WriteFile reports as written, which may be fewer bytes than offered, or -1 on
// failure.
long writeSomeBytes(int fd, std::string_view bytes) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (fd < 0 || handle == INVALID_HANDLE_VALUE) return -1;
  DWORD put = 0;
  if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr)) return -1;
  return static_cast<long>(put);
}

ProgramConventions programConventions() { return {true, false, "\r\n"}; }

uint64_t consoleWindowId() { return reinterpret_cast<uint64_t>(GetConsoleWindow()); }

std::vector<RunningProgram> runningPrograms() {
  std::vector<RunningProgram> programs;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return programs;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  // An entry whose process cannot be opened keeps its name but gets no path.
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    RunningProgram running;
    running.name = utf8FromWide(entry.szExeFile);
    if (HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID)) {
      // 32768 wide characters hold the longest extended-length path; on return, length is the
      // count of characters written.
      wchar_t path[32768];
      DWORD length = 32768;
      if (QueryFullProcessImageNameW(process, 0, path, &length)) running.path = utf8FromWide(std::wstring_view(path, length));
      CloseHandle(process);
    }
    programs.push_back(std::move(running));
  }
  CloseHandle(snapshot);
  return programs;
}

}  // namespace tamiral
