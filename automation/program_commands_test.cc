#include "automation/program_commands.h"

#include <gtest/gtest.h>

namespace tamiral {
namespace {

TEST(ProgramRunningTest, NamesPathsAndOurChildren) {
  std::vector<RunningProgram> system = {{"/usr/bin/wget", "wget"}, {"/opt/Vid/vlc", "/opt/Vid/vlc"}};
  std::vector<ChildInfo> ours = {{42, "cmd.exe", "/bin/sh", ChildMode::kPiped}};
  struct Case {
    const char* name;
    bool running;
  } cases[] = {
      {"WGET.EXE", true},       {"wget", true},         {" wget.exe ", true},
      {"/usr/bin/wget", true},  {"c:\\bin\\wget.exe", false},
      {"VLC.exe", true},        {"/opt/vid/VLC", true}, {"cmd.exe", true},
      {"sh", true},             {"curl", false},        {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(programRunning(c.name, system, ours), c.running) << c.name;
}

}  // namespace
}  // namespace tamiral
