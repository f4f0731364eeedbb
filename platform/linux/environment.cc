/*
 * Reads the user's settings from environment variables and from the running program's own path:
 * the config folder, the folder holding the executable, a flag, and a decimal separator taken from
 * the locale's language.
 */
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/environment.h"

namespace tamiral {

namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string runningProgramFolder() {
  char buffer[4096];
  ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // A failed readlink gives "."; a program at "/roteiro" has its slash at 0 and gets "/".
  if (length <= 0) return ".";
  std::string path(buffer, static_cast<size_t>(length));
  size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

char userDecimalSeparator() {
  std::string locale;
  // The first of these that is set and non-empty wins, as a locale is chosen.
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    locale = variable(name);
    if (!locale.empty()) break;
  }
  // "pt_BR.UTF-8" gives "pt", hence ','; an unset locale gives "" and so '.'.
  std::string language = locale.substr(0, locale.find_first_of("_.@"));
  static constexpr std::string_view kCommaLanguages[] = {
      "pt", "es", "fr", "de", "it", "nl", "ru", "pl", "cs", "sk", "da", "sv", "nb", "nn", "no", "fi",
      "tr", "el", "hu", "ro", "bg", "uk", "hr", "sl", "sr", "lt", "lv", "et", "ca", "gl", "eu", "is", "id", "vi"};
  for (std::string_view comma : kCommaLanguages) {
    if (language == comma) return ',';
  }
  return '.';
}

Environment readEnvironment() {
  Environment env;
  env.configHome = variable("XDG_CONFIG_HOME");
  // A HOME of "/home/ana" gives "/home/ana/.config".
  if (env.configHome.empty()) env.configHome = variable("HOME") + "/.config";
  env.programFolder = runningProgramFolder();
  env.linesFromText = variable("TAMIRAL_LINES_FROM_TEXT") == "1";
  return env;
}

}  // namespace tamiral
