#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <vector>

#include "text/cp1252.h"
#include "text/text.h"
#include "platform/file_system.h"

namespace tamiral {

namespace {

class LinuxFile : public File {
 public:
  explicit LinuxFile(int fd) : fd_(fd) {}
  ~LinuxFile() override { close(); }

  int64_t read(char* buffer, size_t size) override {
    for (;;) {
      ssize_t got = ::read(fd_, buffer, size);
      if (got < 0 && errno == EINTR) continue;
      return got;
    }
  }

  int64_t write(const char* data, size_t size) override {
    size_t done = 0;
    while (done < size) {
      ssize_t put = ::write(fd_, data + done, size - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return done > 0 ? static_cast<int64_t>(done) : -1;
      done += static_cast<size_t>(put);
    }
    return static_cast<int64_t>(done);
  }

  bool seek(uint64_t offset) override { return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0; }

  std::optional<uint64_t> size() override {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return std::nullopt;
    return static_cast<uint64_t>(info.st_size);
  }

  bool close() override {
    if (fd_ < 0) return true;
    int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
  }

 private:
  int fd_;
};

std::string environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Names compared as Windows does: without regard to case.
std::string foldedName(std::string_view utf8Name) { return upperPt(utf8ToCp1252(utf8Name)); }

// The OS reads a name up to its first zero byte, so a name holding one
// would reach a different file (the part before it): such a name names
// nothing, and every operation on it fails.
bool hasZeroByte(std::string_view path) { return path.find('\0') != std::string_view::npos; }

bool pathExists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

bool folderExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder above the one holding this program: the install prefix when
// the program is installed ("<prefix>/bin/roteiro").
std::string programPrefix() {
  static const std::string prefix = [] {
    char exe[4096];
    ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe);
    if (length <= 0 || length == static_cast<ssize_t>(sizeof exe)) return std::string();
    std::string path(exe, static_cast<size_t>(length));
    path.erase(path.rfind('/'));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.erase(slash);
  }();
  return prefix;
}

// Without TAMIRAL_DRIVE_X a drive is layered: the user's folder, then the
// one installed with the program, then the build tree's (the last two carry
// the data). A path is read from the first layer that has it; whatever is
// created or written goes to the user's, so a user's own folder never hides
// the installed data. TAMIRAL_DRIVE_X names the drive's only layer.
std::vector<std::string> driveLayers(char letter) {
  char lower = static_cast<char>(letter | 0x20);
  std::string variable = "TAMIRAL_DRIVE_";
  variable += static_cast<char>(lower - 0x20);
  std::string chosen = environmentVariable(variable.c_str());
  std::vector<std::string> layers;
  if (!chosen.empty()) {
    layers.push_back(chosen);
  } else {
    std::string name = std::string("/drive_") + lower;
    layers.push_back(environmentVariable("HOME") + "/.local/share/tamiral" + name);
    std::string prefix = programPrefix();
    if (!prefix.empty() && folderExists(prefix + "/share/tamiral" + name)) layers.push_back(prefix + "/share/tamiral" + name);
#ifdef TAMIRAL_BUILD_DRIVES
    if (folderExists(TAMIRAL_BUILD_DRIVES + name)) layers.push_back(TAMIRAL_BUILD_DRIVES + name);
#endif
  }
  for (std::string& layer : layers) {
    while (layer.size() > 1 && layer.back() == '/') layer.pop_back();
  }
  return layers;
}

// Makes the user's layer's folders holding a path (below the drive, from
// "/"), when a lower layer has that folder: what is written there then has
// a place to go.
void makeUserFolders(const std::vector<std::string>& layers, const std::string& rest) {
  size_t slash = rest.rfind('/');
  if (layers.size() < 2 || slash == std::string::npos) return;
  std::string parent = rest.substr(0, slash);
  if (folderExists(layers.front() + parent)) return;
  bool elsewhere = std::any_of(layers.begin() + 1, layers.end(), [&](const std::string& l) { return folderExists(l + parent); });
  if (!elsewhere) return;
  std::string full = layers.front() + parent;
  for (size_t at = 1; at != std::string::npos; at = full.find('/', at + 1)) {
    ::mkdir(full.substr(0, at).c_str(), 0755);
  }
  ::mkdir(full.c_str(), 0755);
}

// A new file named x.exe or x.com is a program, as those names say on
// Windows: a program the runtime downloads can then be started.
bool namesAProgram(std::string_view path) {
  if (path.size() < 4 || path[path.size() - 4] != '.') return false;
  std::string extension;
  for (char c : path.substr(path.size() - 3)) extension += static_cast<char>(c | 0x20);
  return extension == "exe" || extension == "com";
}

class LinuxFileSystem : public FileSystem {
 public:
  std::unique_ptr<File> open(std::string_view path, OpenMode mode) override {
    if (hasZeroByte(path)) return nullptr;
    int flags = O_CLOEXEC;
    switch (mode) {
      case OpenMode::kRead: flags |= O_RDONLY; break;
      case OpenMode::kWrite: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
      case OpenMode::kAppend: flags |= O_WRONLY | O_APPEND; break;
      case OpenMode::kCreateNew: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
    }
    std::string native = mode == OpenMode::kRead ? nativePath(path) : writePath(path);
    int fd = ::open(native.c_str(), flags, namesAProgram(path) ? 0755 : 0644);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<LinuxFile>(fd);
  }

  bool isFile(std::string_view path) override {
    if (hasZeroByte(path)) return false;
    struct stat info {};
    return ::stat(nativePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
  }

  // Deleting a folder is not deleting a file.
  bool removeFile(std::string_view path) override {
    if (hasZeroByte(path)) return false;
    struct stat info {};
    std::string native = writePath(path);
    return ::stat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(native.c_str()) == 0;
  }

  bool rename(std::string_view from, std::string_view to) override {
    if (hasZeroByte(from) || hasZeroByte(to)) return false;
    std::string source = writePath(from), destination = writePath(to);
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without no-replace renames: check, then rename.
    return !pathExists(destination) && ::rename(source.c_str(), destination.c_str()) == 0;
  }

  bool replace(std::string_view from, std::string_view to) override {
    if (hasZeroByte(from) || hasZeroByte(to)) return false;
    return ::rename(writePath(from).c_str(), writePath(to).c_str()) == 0;
  }

  bool makeFolder(std::string_view path) override {
    if (hasZeroByte(path)) return false;
    return ::mkdir(writePath(path).c_str(), 0755) == 0;
  }
  bool removeFolder(std::string_view path) override {
    return !hasZeroByte(path) && ::rmdir(writePath(path).c_str()) == 0;
  }
  bool changeFolder(std::string_view path) override {
    // A folder only a lower layer has is entered there; what is written
    // from it still goes to the user's layer (see mapPath).
    if (hasZeroByte(path)) return false;
    std::string folder = nativePath(path);
    return ::chdir(folder.c_str()) == 0;
  }

  std::string workingFolder() override {
    char* cwd = ::getcwd(nullptr, 0);
    std::string folder = cwd ? utf8ToCp1252(cwd) : std::string(".");
    std::free(cwd);
    return folder;
  }

  std::optional<std::vector<DirectoryEntry>> list(std::string_view pattern) override {
    if (hasZeroByte(pattern)) return std::nullopt;
    size_t slash = pattern.find_last_of("/\\");
    std::string_view folder = slash == std::string_view::npos ? std::string_view() : pattern.substr(0, slash + 1);
    std::string_view namePattern = slash == std::string_view::npos ? pattern : pattern.substr(slash + 1);
    std::string native = folder.empty() ? std::string(".") : nativePath(folder);
    DIR* dir = ::opendir(native.c_str());
    if (!dir) return std::nullopt;
    std::vector<DirectoryEntry> entries;
    while (dirent* entry = ::readdir(dir)) {
      std::string_view name = entry->d_name;
      bool dots = name == "." || name == "..";
      if (dots && isRootFolder(native)) continue;  // as on Windows, a root has neither
      std::string shown = utf8ToCp1252(name);
      if (!matchesPattern(shown, namePattern)) continue;
      DirectoryEntry found;
      found.name = shown;
      found.isFolder = isFolderEntry(native, entry);
      found.isHidden = !dots && name.front() == '.';
      entries.push_back(std::move(found));
    }
    ::closedir(dir);
    // An exact name the listed layer lacks may be in a lower one (or be the
    // "x.exe" of an "x"): found as every other command finds it.
    if (entries.empty() && namePattern.find_first_of("*?") == std::string_view::npos && !namePattern.empty()) {
      std::string exact = nativePath(pattern);
      struct stat info {};
      if (::stat(exact.c_str(), &info) == 0) {
        DirectoryEntry found;
        found.name = std::string(namePattern);
        found.isFolder = S_ISDIR(info.st_mode);
        found.isHidden = namePattern.front() == '.';
        entries.push_back(std::move(found));
      }
    }
    std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
      auto rank = [](const DirectoryEntry& e) { return e.name == "." ? 0 : e.name == ".." ? 1 : 2; };
      if (rank(a) != rank(b)) return rank(a) < rank(b);
      return upperPt(a.name) < upperPt(b.name);
    });
    return entries;
  }

  // A program named "x.exe" that does not exist is "x" when that exists,
  // so scripts name the tools as they would on Windows.
  std::string nativePath(std::string_view path) override {
    std::string mapped = mapPath(path, false);
    if (path.size() > 4 && upperPt(path.substr(path.size() - 4)) == ".EXE" && !pathExists(mapped)) {
      std::string bare = mapPath(path.substr(0, path.size() - 4), false);
      if (pathExists(bare)) return bare;
    }
    return mapped;
  }

  std::unique_ptr<File> createTemporary(std::string_view suffix, std::string& path) override {
    if (hasZeroByte(suffix) || suffix.find('/') != std::string_view::npos) return nullptr;
    std::string ending = cp1252ToUtf8(suffix);
    std::string name = temporaryFolder() + "/tamiral-XXXXXX" + ending;
    int fd = ::mkostemps(name.data(), static_cast<int>(ending.size()), O_CLOEXEC);
    if (fd < 0) return nullptr;
    path = utf8ToCp1252(name);
    return std::make_unique<LinuxFile>(fd);
  }

 private:
  // $TMPDIR when a script path can name it (its name survives the trip
  // through Windows-1252), else /tmp.
  static std::string temporaryFolder() {
    std::string folder = environmentVariable("TMPDIR");
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty() || folder.front() != '/' || cp1252ToUtf8(utf8ToCp1252(folder)) != folder || !folderExists(folder))
      return "/tmp";
    return folder;
  }

  static bool isRootFolder(const std::string& native) {
    char* real = ::realpath(native.c_str(), nullptr);
    bool root = real && std::string_view(real) == "/";
    std::free(real);
    return root;
  }

  static bool isFolderEntry(const std::string& folder, const dirent* entry) {
    if (entry->d_type == DT_DIR) return true;
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return false;
    struct stat info {};
    return ::stat((folder + "/" + entry->d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }

  std::string writePath(std::string_view path) { return mapPath(path, true); }

  // A script path to the OS: '\\' to '/', a drive prefix to the drive's
  // layers, each part matched without regard to case. A relative path from
  // a working folder inside a layered drive goes through the layers too.
  std::string mapPath(std::string_view path, bool forWriting) {
    std::string text(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    std::vector<std::string> layers;
    std::string rest;
    if (text.size() >= 2 && isAsciiLetter(text[0]) && text[1] == ':') {
      layers = driveLayers(text[0]);
      rest = cp1252ToUtf8(std::string_view(text).substr(2));
      if (!rest.empty() && rest.front() != '/') rest.insert(0, "/");
    } else if (text.empty() || text.front() == '/' || !insideLayeredDrive(cp1252ToUtf8(text), layers, rest)) {
      return matchCase(cp1252ToUtf8(text));
    }
    if (forWriting) {
      makeUserFolders(layers, rest);
      return matchCase(layers.front() + rest);
    }
    for (const std::string& layer : layers) {
      std::string candidate = matchCase(layer + rest);
      if (pathExists(candidate)) return candidate;
    }
    return matchCase(layers.front() + rest);
  }

  // When the working folder lies in a layer of a drive that has several:
  // that drive's layers, and the relative path as seen from the drive.
  static bool insideLayeredDrive(const std::string& relative, std::vector<std::string>& layers, std::string& rest) {
    char* cwd = ::getcwd(nullptr, 0);
    std::string here = cwd ? cwd : "";
    std::free(cwd);
    for (char letter = 'c'; letter <= 'z'; ++letter) {
      std::vector<std::string> drive = driveLayers(letter);
      if (drive.size() < 2) continue;
      for (const std::string& layer : drive) {
        char* real = ::realpath(layer.c_str(), nullptr);
        std::string root = real ? real : layer;
        std::free(real);
        if (here != root && here.rfind(root + "/", 0) != 0) continue;
        rest = here.substr(root.size()) + "/" + relative;
        layers = std::move(drive);
        return true;
      }
    }
    return false;
  }

  // Each component missing under its exact name takes the name of an entry
  // that differs only in case; one with no such entry stays as written.
  static std::string matchCase(const std::string& path) {
    if (path.empty() || pathExists(path)) return path;
    std::string resolved = path.front() == '/' ? "/" : "";
    size_t start = resolved.size();
    bool searching = true;
    while (start <= path.size()) {
      size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      std::string component = path.substr(start, end - start);
      if (!component.empty()) {
        if (!resolved.empty() && resolved.back() != '/') resolved += '/';
        if (searching && component != "." && component != ".." && !pathExists(resolved + component)) {
          std::optional<std::string> match = caseInsensitiveEntry(resolved.empty() ? "." : resolved, component);
          if (match) {
            component = *match;
          } else {
            searching = false;  // nothing below a missing folder can exist
          }
        }
        resolved += component;
      }
      if (end == path.size()) break;
      start = end + 1;
    }
    if (path.back() == '/' && (resolved.empty() || resolved.back() != '/')) resolved += '/';
    return resolved;
  }

  static std::optional<std::string> caseInsensitiveEntry(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return std::nullopt;
    std::string wanted = foldedName(name);
    std::optional<std::string> found;
    while (dirent* entry = ::readdir(dir)) {
      if (foldedName(entry->d_name) == wanted) {
        found = entry->d_name;
        break;
      }
    }
    ::closedir(dir);
    return found;
  }
};

}  // namespace

std::unique_ptr<FileSystem> makeSystemFileSystem() { return std::make_unique<LinuxFileSystem>(); }

}  // namespace tamiral
