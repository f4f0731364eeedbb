/*
 * Checks how Windows program texts become launch plans, using a resolver over a small fixed set of
 * paths. Each table lists a script value and the exact argument vector expected. The tables cover
 * the word-splitting mode, the whole-command-line mode, and the document route shared by both.
 */
#include "automation/command_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tamiral {
namespace {

TEST(SplitProgramValueTest, QuotedAndPlainPrograms) {
  struct Case {
    std::string value, program, parameters;
  } cases[] = {
      {"bin\\wget -b -o x", "bin\\wget", "-b -o x"},
      {"\"c:\\meus programas\\x.exe\"  -v a ", "c:\\meus programas\\x.exe", "-v a"},
      {"\"c:\\sem fim.exe -v", "c:\\sem fim.exe -v", ""},
      {"notepad", "notepad", ""},
      {"prog  dois espaços ", "prog", " dois espaços "},
  };
  for (const Case& c : cases) {
    ProgramValue split = splitProgramValue(c.value);
    EXPECT_EQ(split.program, c.program) << c.value;
    EXPECT_EQ(split.parameters, c.parameters) << c.value;
  }
  // 5000 characters of parameters are capped to 999.
  EXPECT_EQ(splitProgramValue("p " + std::string(5000, 'x')).parameters.size(), 999u);
}

TEST(SplitCommandWordsTest, QuotesGroupBlanks) {
  // The final "" yields an empty word, and x"y z" joins into one word.
  EXPECT_EQ(splitCommandWords(" -o \"a b\\c.txt\"  x\"y z\" \"\""),
            (std::vector<std::string>{"-o", "a b\\c.txt", "xy z", ""}));
}

// A resolver over a made-up machine: script paths lose their backslashes
// under /drive, and only the listed programs are executable.
ProgramResolver fakeResolver() {
  static const std::set<std::string> programs = {"/usr/bin/wget", "bin/wget", "/drive/bin/youtube-dl", "/usr/bin/cmd"};
  return {[](std::string_view path) {
            std::string mapped(path);
            std::replace(mapped.begin(), mapped.end(), '\\', '/');
            if (mapped.size() > 1 && mapped[1] == ':') mapped = "/drive" + mapped.substr(2);
            return mapped;
          },
          [](std::string_view program) -> std::optional<std::string> {
            std::string name(program);
            if (name.ends_with(".exe")) name.resize(name.size() - 4);
            // Tries the name as given, then under /usr/bin/, then under /drive/, so wget.exe
            // becomes /usr/bin/wget.
            for (const std::string& candidate : {name, "/usr/bin/" + name, "/drive/" + name})
              if (programs.count(candidate)) return candidate;
            return std::nullopt;
          },
          [](std::string_view path) { return path == "/drive/docs/carta.txt"; }};
}

TEST(PlanLaunchTest, WindowsLinesBecomeLinuxOnes) {
  struct Case {
    std::string value;
    std::vector<std::string> arguments;
  } cases[] = {
      // Parameters that are Windows paths go through the path layer.
      {"bin\\wget -b -o temp\\0.log -O temp\\pag.html \"http://h/x?q=a+b\"",
       {"bin/wget", "-b", "-o", "temp/0.log", "-O", "temp/pag.html", "http://h/x?q=a+b"}},
      // cmd /c goes to the shell, redirections and the .exe rule included.
      {"cmd /c bin\\youtube-dl.exe -e \"http://h/watch?v=1\" >temp\\lr 2>&1",
       {"/bin/sh", "-c", "/drive/bin/youtube-dl -e 'http://h/watch?v=1' >temp/lr 2>&1"}},
      {"CMD.EXE /C echo x >out 2>&1", {"/bin/sh", "-c", "echo x >out 2>&1"}},
      // A program named with .exe that exists without it.
      {"wget.exe -q", {"/usr/bin/wget", "-q"}},
  };
  // In the youtube-dl case, bin\youtube-dl.exe maps to bin/youtube-dl.exe; findProgram strips .exe
  // and finds only /drive/bin/youtube-dl. The quoted address gets single quotes, and >temp\lr
  // keeps its sign. In the first case, bin\wget maps to bin/wget, found as is.
  for (const Case& c : cases) {
    std::optional<LaunchPlan> plan = planLaunch(splitProgramValue(c.value), fakeResolver());
    ASSERT_TRUE(plan) << c.value;
    EXPECT_EQ(plan->arguments, c.arguments) << c.value;
    EXPECT_FALSE(plan->document || plan->verbatim) << c.value;
  }
  EXPECT_FALSE(planLaunch(splitProgramValue(""), fakeResolver()));
  // A program that is neither found nor existing gives no plan, even with parameters.
  EXPECT_FALSE(planLaunch(splitProgramValue("nao_existe -x"), fakeResolver()));
  // The name is the program as written, even on the shell route.
  EXPECT_EQ(planLaunch(splitProgramValue("cmd /c dir"), fakeResolver())->name, "cmd");
}

// Where programs read their own command line, parameters go as written
// (quotes and all) and cmd is one more program.
TEST(PlanLaunchTest, CommandLinesStayWhole) {
  ProgramResolver resolver = fakeResolver();
  resolver.commandLineText = true;
  struct Case {
    std::string value;
    std::vector<std::string> arguments;
  } cases[] = {
      {"bin\\wget -b -o temp\\0.log \"http://h/x?q=a b\"", {"bin/wget", "-b -o temp\\0.log \"http://h/x?q=a b\""}},
      {"\"c:\\bin\\youtube-dl.exe\"  -e  ", {"/drive/bin/youtube-dl", "-e"}},
      {"wget.exe", {"/usr/bin/wget"}},
      {"cmd /c \"c:\\a b\\x.exe\" >sa\xED" "da 2>&1", {"/usr/bin/cmd", "/c \"c:\\a b\\x.exe\" >sa\xC3\xAD" "da 2>&1"}},
  };
  // The parameters stay one argument, with their quotes and backslashes, only converted to UTF-8:
  // the single Windows-1252 byte arrives as two UTF-8 bytes. Here cmd is found as /usr/bin/cmd,
  // not sent to the shell. The quoted program's trailing blanks are trimmed, leaving only -e.
  for (const Case& c : cases) {
    std::optional<LaunchPlan> plan = planLaunch(splitProgramValue(c.value), resolver);
    ASSERT_TRUE(plan) << c.value;
    EXPECT_EQ(plan->arguments, c.arguments) << c.value;
    EXPECT_TRUE(plan->verbatim && !plan->document) << c.value;
  }
  EXPECT_FALSE(planLaunch(splitProgramValue("nao_existe -x"), resolver));
}

// What is no program is opened by the desktop, without the parameters.
TEST(PlanLaunchTest, DocumentsAndAddressesGoToTheDesktop) {
  // Run in both modes: the address skips lookup, and the existing file drops its -p while its
  // drive path is still mapped.
  for (bool commandLineText : {false, true}) {
    ProgramResolver resolver = fakeResolver();
    resolver.commandLineText = commandLineText;
    struct Case {
      std::string value, target;
    } cases[] = {
        {"https://exemplo.com.br/x", "https://exemplo.com.br/x"},
        {"c:\\docs\\carta.txt -p", "/drive/docs/carta.txt"},
    };
    for (const Case& c : cases) {
      std::optional<LaunchPlan> plan = planLaunch(splitProgramValue(c.value), resolver);
      ASSERT_TRUE(plan) << c.value;
      EXPECT_EQ(plan->arguments, std::vector<std::string>{c.target}) << c.value;
      EXPECT_TRUE(plan->document && !plan->verbatim) << c.value;
    }
  }
}

TEST(IsWindowsPathTest, BackslashOrDrive) {
  for (const char* yes : {"temp\\x", "c:\\a", "C:/a", "d:"}) EXPECT_TRUE(isWindowsPath(yes)) << yes;
  for (const char* no : {"-b", "http://h/a\\b", "x:y", "a/b"}) EXPECT_FALSE(isWindowsPath(no)) << no;
}

}  // namespace
}  // namespace tamiral
