// How a program text of a script (a Windows command line) becomes a program
// started on this system. Texts in are Windows-1252; the plan's arguments
// are native (UTF-8).
//
// Where programs read one command line themselves (Windows), the program is
// found as below and its parameters go to it as written, `cmd /c LINE`
// included. Elsewhere (Linux) the line is taken apart into words:
// - `cmd /c LINE` runs LINE through `/bin/sh -c`, so redirections such as
//   `>file 2>&1` work as written.
// - In LINE and in the parameters of any program, a word holding a backslash
//   or starting with a drive ("c:") is a Windows path: it goes through the
//   path layer (drive folders, "\" to "/", names matched without regard to
//   case). A redirection sign in front of it (">", ">>", "2>", "<") stays.
//   Other words go as they are.
// - The program itself is a path through the path layer; "x.exe" that does
//   not exist is "x"; a name without a folder is looked for in the working
//   folder, then in PATH.
// - An address, or a file or folder that is no program, is opened by the
//   desktop, without the parameters; a name that is none of these fails.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamiral {

struct ProgramValue {
  std::string program;
  std::string parameters;
};

// A quoted program holding blanks ("\"c:\\a b\\x.exe\" -v"), or the text up
// to the first blank; at most 999 characters of parameters.
ProgramValue splitProgramValue(std::string_view value);

// Blank-separated words; double quotes group blanks into a word and are
// removed.
std::vector<std::string> splitCommandWords(std::string_view parameters);

bool isWindowsPath(std::string_view word);

// What the plan needs from the machine.
struct ProgramResolver {
  // A script path to its OS path (UTF-8).
  std::function<std::string(std::string_view)> nativePath;
  // A native program text to the executable it names, if any.
  std::function<std::optional<std::string>(std::string_view)> findProgram;
  // Whether a native path names a file or folder.
  std::function<bool(std::string_view)> exists;
  // Programs read their command line as one text (Windows).
  bool commandLineText = false;
};

struct LaunchPlan {
  std::vector<std::string> arguments;  // arguments[0] the program, or the document
  std::string name;                    // the program as the script named it (UTF-8)
  bool document = false;               // arguments[0] is opened by the desktop
  bool verbatim = false;               // arguments[1] is the parameters as written
};

// Nothing when the value is empty.
std::optional<LaunchPlan> planLaunch(const ProgramValue& value, const ProgramResolver& resolver);

// One shell line: Windows paths mapped as above, quotes kept for the shell.
std::string mappedShellLine(std::string_view line, const ProgramResolver& resolver);

}  // namespace tamiral
