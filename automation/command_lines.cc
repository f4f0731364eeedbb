/*
 * Turns a script's Windows program text into a launch plan. splitProgramValue separates the
 * program from its parameters. planLaunch then hands a cmd /c line to the shell, passes the
 * parameters whole, or splits them into words and maps each Windows path. planTarget decides
 * whether the program is an executable or something the desktop opens. Every lookup goes through
 * the ProgramResolver's callbacks.
 */
#include "automation/command_lines.h"

#include "text/cp1252.h"
#include "text/text.h"

namespace tamiral {

namespace {

constexpr size_t kMaxParameters = 999;

std::string capped(std::string_view text) { return std::string(text.substr(0, kMaxParameters)); }

// "cmd", "cmd.exe", "c:\windows\system32\cmd.exe", in any case.
bool isCommandInterpreter(std::string_view program) {
  size_t slash = program.find_last_of("\\/");
  std::string name = upperPt(slash == std::string_view::npos ? program : program.substr(slash + 1));
  return name == "CMD" || name == "CMD.EXE";
}

// The line after "/c" or "/C", when the parameters start with it.
std::optional<std::string_view> commandLineOf(std::string_view parameters) {
  parameters = trimBlanks(parameters);
  // | 0x20 lower-cases an ASCII letter, so /c and /C both pass; the next check rejects words such
  // as /cx.
  if (parameters.size() < 2 || parameters[0] != '/' || (parameters[1] | 0x20) != 'c') return std::nullopt;
  if (parameters.size() > 2 && !isBlank(parameters[2])) return std::nullopt;
  return trimBlanks(parameters.substr(2));
}

size_t redirectionLength(std::string_view word) {
  // Longer signs come first so the longest one wins: 2>>log gives 3, not the 2 of 2>.
  for (std::string_view sign : {"2>>", "2>", ">>", ">", "<"})
    if (word.starts_with(sign)) return sign.size();
  return 0;
}

std::string mappedWord(std::string_view word, const ProgramResolver& resolver) {
  size_t sign = redirectionLength(word);
  std::string_view path = word.substr(sign);
  // Only the part after the sign is mapped: >temp\lr becomes > plus the native path. In 2>&1 the
  // rest is no path, so the word stays as written.
  if (!isWindowsPath(path)) return cp1252ToUtf8(word);
  return std::string(word.substr(0, sign)) + resolver.nativePath(path);
}

bool isAddress(std::string_view program) { return program.find("://") != std::string_view::npos; }

}  // namespace

ProgramValue splitProgramValue(std::string_view value) {
  ProgramValue split;
  // A quoted program may hold blanks; without a closing quote, the rest of the value is all
  // program. Only quoted values trim their parameters; a plain value keeps the blanks after its
  // first one.
  if (value.starts_with('"')) {
    value.remove_prefix(1);
    size_t quote = value.find('"');
    if (quote == std::string_view::npos) {
      split.program = std::string(value);
      return split;
    }
    split.program = std::string(value.substr(0, quote));
    split.parameters = std::string(trimBlanks(capped(value.substr(quote + 1))));
    return split;
  }
  size_t blank = value.find(' ');
  if (blank == std::string_view::npos) {
    split.program = std::string(value);
    return split;
  }
  split.program = std::string(value.substr(0, blank));
  split.parameters = capped(value.substr(blank + 1));
  return split;
}

std::vector<std::string> splitCommandWords(std::string_view parameters) {
  std::vector<std::string> words;
  std::string word;
  // started lets an empty pair of quotes count as a word. Quotes inside a word only join text: x"y
  // z" gives xy z.
  bool quoted = false, started = false;
  for (char c : parameters) {
    if (c == '"') {
      quoted = !quoted;
      started = true;
    } else if (isBlank(c) && !quoted) {
      if (started) words.push_back(word);
      word.clear();
      started = false;
    } else {
      word += c;
      started = true;
    }
  }
  if (started) words.push_back(word);
  return words;
}

bool isWindowsPath(std::string_view word) {
  if (isAddress(word)) return false;
  if (word.find('\\') != std::string_view::npos) return true;
  return word.size() >= 2 && word[1] == ':' && ((word[0] | 0x20) >= 'a' && (word[0] | 0x20) <= 'z') &&
         (word.size() == 2 || word[2] == '\\' || word[2] == '/');
}

std::string mappedShellLine(std::string_view line, const ProgramResolver& resolver) {
  std::string out;
  size_t at = 0;
  bool first = true;
  while (at < line.size()) {
    // Blanks are copied one by one so the line's spacing survives.
    if (isBlank(line[at])) {
      out += line[at++];
      continue;
    }
    size_t end = at;
    bool quoted = false;
    while (end < line.size() && (quoted || !isBlank(line[end]))) {
      if (line[end] == '"') quoted = !quoted;
      ++end;
    }
    std::string_view word = line.substr(at, end - at);
    // A wholly quoted word is mapped without its quotes and given single quotes for the shell. A
    // word that is only partly quoted keeps its double quotes.
    bool wholeQuoted = word.size() >= 2 && word.front() == '"' && word.back() == '"';
    std::string_view inner = wholeQuoted ? word.substr(1, word.size() - 2) : word;
    std::string mapped = mappedWord(inner, resolver);
    if (first) {
      // The program of the line: "bin\x.exe" that is really bin/x.
      if (auto found = resolver.findProgram(mapped)) mapped = *found;
      first = false;
    }
    out += wholeQuoted ? "'" + mapped + "'" : mapped;
    at = end;
  }
  return out;
}

namespace {

// The program the value names, or else the document or address the desktop
// opens (which takes no parameters).
std::optional<LaunchPlan> planTarget(std::string_view program, const ProgramResolver& resolver) {
  // Addresses never go to findProgram. An executable becomes arguments[0]; an address or an
  // existing file or folder becomes a document; anything else yields no plan.
  std::string native = isWindowsPath(program) ? resolver.nativePath(program) : cp1252ToUtf8(program);
  std::optional<std::string> executable = isAddress(program) ? std::nullopt : resolver.findProgram(native);
  LaunchPlan plan;
  plan.name = cp1252ToUtf8(program);
  if (executable) {
    plan.arguments = {*executable};
  } else if (isAddress(program) || resolver.exists(native)) {
    plan.arguments = {native};
    plan.document = true;
  } else {
    return std::nullopt;
  }
  return plan;
}

}  // namespace

std::optional<LaunchPlan> planLaunch(const ProgramValue& value, const ProgramResolver& resolver) {
  std::string_view program = trimBlanks(value.program);
  if (program.empty()) return std::nullopt;
  // The shell route is taken only when programs get split words and the parameters begin with /c.
  // Otherwise cmd is found like any other program.
  if (!resolver.commandLineText && isCommandInterpreter(program)) {
    if (auto line = commandLineOf(value.parameters)) {
      LaunchPlan plan{{"/bin/sh", "-c", mappedShellLine(*line, resolver)}, cp1252ToUtf8(program)};
      return plan;
    }
  }
  std::optional<LaunchPlan> plan = planTarget(program, resolver);
  // Documents return here, so their parameters are dropped.
  if (!plan || plan->document) return plan;
  if (resolver.commandLineText) {
    // The program splits its command line itself: the parameters go as written.
    if (!trimBlanks(value.parameters).empty()) plan->arguments.push_back(cp1252ToUtf8(value.parameters));
    plan->verbatim = true;
    return plan;
  }
  for (const std::string& word : splitCommandWords(value.parameters))
    plan->arguments.push_back(mappedWord(word, resolver));
  return plan;
}

}  // namespace tamiral
