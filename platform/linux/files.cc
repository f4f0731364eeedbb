/*
 * Reads, appends to and checks regular files by a native path, and builds native paths from
 * program paths. Each file call refuses a name holding a zero byte, opens the file close-on-exec,
 * and retries a read or write that a signal interrupts.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "text/cp1252.h"
#include "platform/files.h"

namespace tamiral {

// A zero byte would end the name early for the OS: such a name names nothing.
bool readWholeFile(const std::string& nativePath, std::string& contents) {
  if (nativePath.find('\0') != std::string::npos) return false;
  int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Cleared only after the open succeeds, so a file that cannot be opened leaves the caller's
  // string as it was.
  contents.clear();
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ::close(fd);
      // True only at end of file; a read error gives false and leaves the bytes read so far in
      // contents.
      return got == 0;
    }
    contents.append(buffer, static_cast<size_t>(got));
  }
}

bool appendToFile(const std::string& nativePath, std::string_view bytes) {
  if (nativePath.find('\0') != std::string::npos) return false;
  // A missing file is created with mode 0644, which the umask can reduce, and O_APPEND puts each
  // write at the current end.
  int fd = ::open(nativePath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  // A failing close also counts as failure, as does any byte left unwritten.
  return ::close(fd) == 0 && bytes.empty();
}

bool fileExists(const std::string& nativePath) {
  if (nativePath.find('\0') != std::string::npos) return false;
  struct stat info {};
  // Only a regular file counts, so a folder at that path gives false.
  return ::stat(nativePath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string nativePath(std::string_view path) {
  std::string native = cp1252ToUtf8(path);
  for (char& c : native) {
    // "a\b.txt" becomes "a/b.txt".
    if (c == '\\') c = '/';
  }
  return native;
}

}  // namespace tamiral
