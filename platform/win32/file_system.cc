// Files and folders on Windows: the paths scripts write are native here, so
// there is no drive mapping and the OS itself ignores case.
#include <windows.h>

#include <algorithm>

#include "platform/file_system.h"
#include "platform/win32/wide.h"
#include "text/text.h"

namespace tamiral {

namespace {

// Windows names end at the first zero character, so a path holding one would name some other file;
// the path entry points refuse it.
bool hasZeroByte(std::string_view path) { return path.find('\0') != std::string_view::npos; }

// The path is widened from CP-1252 before the wide-character call; INVALID_FILE_ATTRIBUTES comes
// back when nothing is there.
DWORD attributesOf(std::string_view path) { return GetFileAttributesW(wideFromCp1252(path).c_str()); }

class WindowsFile : public File {
 public:
  explicit WindowsFile(HANDLE handle) : handle_(handle) {}
  ~WindowsFile() override { close(); }

  int64_t read(char* buffer, size_t size) override {
    DWORD got = 0;
    // Each call moves at most 1 GiB (1u << 30 bytes) so the count fits a DWORD; asking for 3 GiB
    // returns at most 1 GiB and the caller reads again.
    if (!ReadFile(handle_, buffer, static_cast<DWORD>(std::min<size_t>(size, 1u << 30)), &got, nullptr)) return -1;
    return got;
  }
  int64_t write(const char* data, size_t size) override {
    DWORD put = 0;
    if (!WriteFile(handle_, data, static_cast<DWORD>(std::min<size_t>(size, 1u << 30)), &put, nullptr)) return -1;
    return put;
  }
  bool seek(uint64_t offset) override {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN);
  }
  std::optional<uint64_t> size() override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_, &size)) return std::nullopt;
    return static_cast<uint64_t>(size.QuadPart);
  }
  bool close() override {
    // The handle is marked invalid after the first close, so a second close, such as the
    // destructor's, does nothing and reports success.
    if (handle_ == INVALID_HANDLE_VALUE) return true;
    bool ok = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE handle_;
};

class WindowsFileSystem : public FileSystem {
 public:
  std::unique_ptr<File> open(std::string_view path, OpenMode mode) override {
    if (hasZeroByte(path) || path.empty()) return nullptr;
    // The defaults serve kWrite and kCreateNew with write access: kWrite creates or truncates,
    // kCreateNew fails when the file is already there.
    DWORD access = GENERIC_WRITE, disposition = CREATE_ALWAYS;
    switch (mode) {
      case OpenMode::kRead: access = GENERIC_READ; disposition = OPEN_EXISTING; break;
      case OpenMode::kWrite: break;
      // FILE_APPEND_DATA puts every write at the current end of file, and OPEN_EXISTING makes an
      // append to a missing file fail rather than create it.
      case OpenMode::kAppend: access = FILE_APPEND_DATA; disposition = OPEN_EXISTING; break;
      case OpenMode::kCreateNew: disposition = CREATE_NEW; break;
    }
    // The share flags let other handles read, write, delete or rename the file while this one is
    // open.
    HANDLE handle = CreateFileW(wideFromCp1252(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<WindowsFile>(handle);
  }

  bool isFile(std::string_view path) override {
    if (hasZeroByte(path)) return false;
    DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  bool removeFile(std::string_view path) override {
    // isFile is checked first, so a folder or a missing name gives false without any delete being
    // tried.
    return isFile(path) && DeleteFileW(wideFromCp1252(path).c_str());
  }
  bool rename(std::string_view from, std::string_view to) override {
    if (hasZeroByte(from) || hasZeroByte(to)) return false;
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail;
    // MOVEFILE_COPY_ALLOWED lets it cross volumes as a copy and delete.
    return MoveFileExW(wideFromCp1252(from).c_str(), wideFromCp1252(to).c_str(), MOVEFILE_COPY_ALLOWED);
  }
  bool replace(std::string_view from, std::string_view to) override {
    if (hasZeroByte(from) || hasZeroByte(to)) return false;
    // Here an existing target is overwritten, and MOVEFILE_WRITE_THROUGH makes the call return
    // only once the move has reached the disk.
    return MoveFileExW(wideFromCp1252(from).c_str(), wideFromCp1252(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH);
  }
  bool makeFolder(std::string_view path) override {
    return !hasZeroByte(path) && CreateDirectoryW(wideFromCp1252(path).c_str(), nullptr);
  }
  bool removeFolder(std::string_view path) override {
    return !hasZeroByte(path) && RemoveDirectoryW(wideFromCp1252(path).c_str());
  }
  bool changeFolder(std::string_view path) override {
    return !hasZeroByte(path) && SetCurrentDirectoryW(wideFromCp1252(path).c_str());
  }
  std::string workingFolder() override {
    wchar_t buffer[32768];
    DWORD length = GetCurrentDirectoryW(32768, buffer);
    // Zero is a failure and 32768 or more means the path did not fit; both give ".".
    if (length == 0 || length >= 32768) return ".";
    return cp1252FromWide(std::wstring_view(buffer, length));
  }

  std::optional<std::vector<DirectoryEntry>> list(std::string_view pattern) override {
    if (hasZeroByte(pattern)) return std::nullopt;
    size_t slash = pattern.find_last_of("/\\");
    std::string folder = slash == std::string_view::npos ? std::string() : std::string(pattern.substr(0, slash + 1));
    std::string_view namePattern = slash == std::string_view::npos ? pattern : pattern.substr(slash + 1);
    // The folder is read whole and matched here, so '*' and '?' mean the same
    // as in every other listing of the runtime (no short-name matches).
    if (!folder.empty()) {
      DWORD attributes = attributesOf(folder);
      if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
    }
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wideFromCp1252(folder + "*").c_str(), &found);
    std::vector<DirectoryEntry> entries;
    if (search == INVALID_HANDLE_VALUE) {
      // ERROR_FILE_NOT_FOUND from the search is an empty listing, not a failure; any other error
      // gives no listing.
      if (GetLastError() != ERROR_FILE_NOT_FOUND) return std::nullopt;
    } else {
      do {
        std::string name = cp1252FromWide(found.cFileName);
        if (!matchesPattern(name, namePattern)) continue;
        DirectoryEntry entry;
        entry.name = name;
        entry.isFolder = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        entry.isHidden = found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN;
        entries.push_back(std::move(entry));
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
      // "." sorts first and ".." second, then the other names by their upperPt form.
      auto rank = [](const DirectoryEntry& e) { return e.name == "." ? 0 : e.name == ".." ? 1 : 2; };
      if (rank(a) != rank(b)) return rank(a) < rank(b);
      return upperPt(a.name) < upperPt(b.name);
    });
    return entries;
  }

  std::string nativePath(std::string_view path) override { return utf8FromWide(wideFromCp1252(path)); }

  // In the user's own temporary folder (other users cannot read it), under
  // a fresh name that CREATE_NEW makes sure nobody else has.
  std::unique_ptr<File> createTemporary(std::string_view suffix, std::string& path) override {
    if (hasZeroByte(suffix) || suffix.find_first_of("\\/") != std::string_view::npos) return nullptr;
    wchar_t folder[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // The length counts no terminator; above MAX_PATH it is the size the buffer would need, so the
    // folder did not fit.
    if (length == 0 || length > MAX_PATH) return nullptr;
    std::wstring ending = wideFromCp1252(suffix);
    for (int attempt = 0; attempt < 100; ++attempt) {
      // With process 4120, tick 5000 and attempt 2 the middle part is 4120-20838 (5000 + 2 *
      // 7919), so each retry tries a further number.
      std::wstring name = std::wstring(folder, length) + L"tamiral-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(GetTickCount64() + static_cast<uint64_t>(attempt) * 7919u) + ending;
      HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        path = cp1252FromWide(name);
        return std::make_unique<WindowsFile>(handle);
      }
      // Only a name clash is retried, up to 100 times; any other failure ends the attempt at once.
      if (GetLastError() != ERROR_FILE_EXISTS) return nullptr;
    }
    return nullptr;
  }
};

}  // namespace

std::unique_ptr<FileSystem> makeSystemFileSystem() { return std::make_unique<WindowsFileSystem>(); }

}  // namespace tamiral
