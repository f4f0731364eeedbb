/*
 * Reads keys from Tamiral.ini. iniValue parses the file text line by line, and readRaw reads the
 * file in the product data folder, then the system folder's file if the value is empty and the
 * legacy fallback is on. read then replaces the "@" forms, and those use readRaw and
 * productDataFolder in turn.
 */
#include "speech/settings.h"

#include "text/text.h"
#include "platform/files.h"

namespace tamiral {

namespace {

constexpr std::string_view kFileName = "Tamiral.ini";
constexpr size_t kMaxValue = 255;

// The sizes must match, and then each character is compared after upperPtChar, so case does not
// count.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upperPtChar(a[i]) != upperPtChar(b[i])) return false;
  }
  return true;
}

std::string_view nextLine(std::string_view& text) {
  size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  // A last line with no newline takes the rest of the text, which leaves it empty and ends the
  // loop in iniValue.
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

std::string readFileText(const std::string& path) {
  std::string text;
  // A missing or unreadable file gives empty text, which iniValue turns into an empty value.
  return readWholeFile(path, text) ? text : std::string();
}

}  // namespace

std::string iniValue(std::string_view fileText, std::string_view section, std::string_view key) {
  bool inSection = false;
  while (!fileText.empty()) {
    std::string_view line = trimBlanks(nextLine(fileText));
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      // A header with no ']' ends the current section, and a key that comes before any header is
      // never matched.
      inSection = close != std::string_view::npos && sameName(trimBlanks(line.substr(1, close - 1)), section);
      continue;
    }
    size_t equals = line.find('=');
    if (!inSection || equals == std::string_view::npos || !sameName(trimBlanks(line.substr(0, equals)), key))
      continue;
    std::string_view value = trimBlanks(line.substr(equals + 1));
    // Only a matching pair comes off: 'x' gives x, while "x' stays as it is.
    if (value.size() >= 2 && ((value.front() == '"' && value.back() == '"') ||
                              (value.front() == '\'' && value.back() == '\''))) {
      value = value.substr(1, value.size() - 2);
    }
    // The 255-character limit is applied after the quotes come off.
    return std::string(value.substr(0, kMaxValue));
  }
  return {};
}

std::string Settings::productDataFolder() const {
  std::string userFolder = env_.configHome + "/Tamiral";
  if (!fileExists(userFolder + "/" + std::string(kFileName)) &&
      fileExists(env_.systemFolder + "/" + std::string(kFileName))) {
    return env_.systemFolder;
  }
  return userFolder;
}

std::string Settings::readRaw(std::string_view section, std::string_view key) const {
  std::string value = iniValue(readFileText(productDataFolder() + "/" + std::string(kFileName)), section, key);
  // An empty value, even one written out empty, sends the lookup to the system folder's file. If
  // productDataFolder is the system folder, the same file is read twice.
  if (value.empty() && legacyFallback_)
    value = iniValue(readFileText(env_.systemFolder + "/" + std::string(kFileName)), section, key);
  return value;
}

std::string Settings::read(std::string_view section, std::string_view key) const {
  return substituteAtForms(readRaw(section, key));
}

// "@" alone is the program's folder; "@@\" the product data folder; "@\" the
// PGMTAMIRAL folder (the program's folder when that is empty or itself "@").
std::string Settings::substituteAtForms(std::string value) const {
  if (value == "@") return env_.programFolder;
  // "@@\" is handled first; its "@@" becomes the product data folder and the backslash stays. The
  // 64-round cap stops a base that itself holds "@\" from looping forever.
  for (int guard = 0; guard < 64 && value.find("@\\") != std::string::npos; ++guard) {
    if (size_t both = value.find("@@\\"); both != std::string::npos) {
      value.replace(both, 2, productDataFolder());
      continue;
    }
    std::string base = readRaw("TAMIRAL", "PGMTAMIRAL");
    if (base.empty() || base.front() == '@') base = env_.programFolder;
    // Only the "@" is replaced, so "@\letras" becomes base + "\letras".
    value.replace(value.find("@\\"), 1, base);
  }
  return value;
}

}  // namespace tamiral
