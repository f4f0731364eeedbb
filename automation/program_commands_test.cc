/*
 * Checks how a name is matched against running programs and our own children, and when a program
 * started with one "&" is held for the run's end instead of being started detached.
 */
#include "automation/program_commands.h"

#include <gtest/gtest.h>

#include "tests/support/engine_fixture.h"
#include "tests/support/fake_processes.h"

namespace tamiral {
namespace {

// Case, surrounding blanks and ".exe" make no difference; a Windows-style path with the same file
// name matches neither "wget" nor "/usr/bin/wget", and the empty name matches nothing.
TEST(ProgramRunningTest, NamesPathsAndOurChildren) {
  std::vector<RunningProgram> system = {{"/usr/bin/wget", "wget"}, {"/opt/Vid/vlc", "/opt/Vid/vlc"}};
  // This child answers both to the name the script used, cmd.exe, and, through the file name of
  // its path, to sh.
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

// Two programs every machine of ours has.
#ifdef _WIN32
const std::string kFirst = "c:\\windows\\system32\\cmd.exe", kSecond = "c:\\windows\\system32\\reg.exe";
#else
const std::string kFirst = "/bin/true", kSecond = "/bin/echo";
#endif

// A program started with one "&" is held while only pauses follow: a run
// that then ends leaves it as the heir that takes the process's place;
// any other command starts it detached first.
class HeldStartTest : public EngineTest {
 protected:
  // With this, each start request is recorded in launcher->started for the cases to check.
  HeldStartTest() { rt.processes = launcher; }
  std::shared_ptr<FakeProcessLauncher> launcher = std::make_shared<FakeProcessLauncher>();
};

TEST_F(HeldStartTest, OnlyPausesBeforeTheEndKeepTheProgramForTheHandOver) {
  // In the fourth case the second EXECUTA is not a pause, so the first program starts detached and
  // the second is held as heir; "&&&&" starts its program detached at once and leaves nothing
  // held.
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> startedDetached;  // programs, in order
    std::string heir;                          // empty: none
  } cases[] = {
      {{"EXECUTA \"" + kFirst + "\" &", "ESPERA MS 5", "TERMINA MUDO"}, {}, kFirst},
      {{"EXECUTA \"" + kFirst + "\" &"}, {}, kFirst},
      {{"EXECUTA \"" + kFirst + "\" &", "ESCREVE \"depois\"", "TERMINA"}, {kFirst}, ""},
      {{"EXECUTA \"" + kFirst + "\" &", "EXECUTA \"" + kSecond + "\" &", "TERMINA"}, {kFirst}, kSecond},
      {{"EXECUTA \"" + kFirst + "\" &&&&", "TERMINA"}, {kFirst}, ""},
  };
  for (const Case& c : cases) {
    resetEngine(rt);
    rt.heldStart.reset();
    launcher->started.clear();
    int n = 0;
    for (const std::string& line : c.lines) addScriptLine(rt, line, ++n);
    // 1 % size picks the second line, or the only line of a one-line script.
    ASSERT_EQ(runScript(rt), RunOutcome::kEnded) << c.lines[1 % c.lines.size()];
    std::vector<std::string> started;
    for (const ChildRequest& request : launcher->started) {
      EXPECT_EQ(request.mode, ChildMode::kDetached);
      started.push_back(request.arguments[0]);
    }
    EXPECT_EQ(started, c.startedDetached) << c.lines.size();
    EXPECT_EQ(rt.heldStart ? rt.heldStart->arguments[0] : "", c.heir) << c.lines.size();
  }
}

// The failure shows at EXECUTA itself, not at the run's end, and nothing stays held.
TEST_F(HeldStartTest, AProgramThatCannotStartFailsAtOnce) {
  EXPECT_FALSE(exec("EXECUTA \"programa_que_nao_existe_tamiral\" &"));
  EXPECT_FALSE(rt.heldStart);
}

}  // namespace
}  // namespace tamiral
