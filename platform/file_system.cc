/*
 * Decides whether a Windows-style wildcard pattern matches a name, and reads a whole file through
 * the FileSystem interface. matchesPattern handles the catch-all patterns and the "x.*" rule
 * itself, then passes the rest to wildcardMatch.
 */
#include "platform/file_system.h"

#include "text/text.h"

namespace tamiral {

namespace {

// Classic wildcard matching with one backtracking point per '*'.
bool wildcardMatch(std::string_view name, std::string_view pattern) {
  // starPattern is the last '*' seen and starName the name position it was tried from. On a
  // mismatch, the pattern restarts just after that star and the star takes one more character.
  // Example: "ab" against "a*c" ends the name with p at 'c', so the result is false.
  size_t n = 0, p = 0, starPattern = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    // A literal '?' matches any one character. Other characters are compared through upperPtChar
    // on both sides, so case is ignored.
    if (p < pattern.size() && (pattern[p] == '?' || upperPtChar(pattern[p]) == upperPtChar(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starPattern = p++;
      starName = n;
    } else if (starPattern != std::string_view::npos) {
      p = starPattern + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Stars left at the end match the empty rest of the name. Any other leftover pattern means no
  // match, and an empty pattern matches only an empty name.
  return p == pattern.size();
}

}  // namespace

// Reads in 8192-byte chunks until read returns 0 or -1. An empty file gives an empty string, not
// nothing.
std::optional<std::string> readWholeFile(FileSystem& fs, std::string_view path) {
  std::unique_ptr<File> file = fs.open(path, OpenMode::kRead);
  if (!file) return std::nullopt;
  std::string bytes;
  char chunk[8192];
  int64_t got;
  while ((got = file->read(chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<size_t>(got));
  file->close();
  // The file is closed before this check so it is closed on both paths. A read error drops the
  // bytes already read.
  if (got < 0) return std::nullopt;
  return bytes;
}

bool matchesPattern(std::string_view name, std::string_view pattern) {
  // "LEIA" against "leia.*" fails the full match but passes here on the stem "leia".
  if (pattern == "*.*" || pattern == "*") return true;
  // "x.*" also matches "x" with no extension, as Windows does.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      wildcardMatch(name, pattern.substr(0, pattern.size() - 2))) {
    return true;
  }
  return wildcardMatch(name, pattern);
}

}  // namespace tamiral
