/*
 * Tests the process launcher against real `sh -c` children. Each fixture test builds a
 * ChildRequest through run(), which fixes the shell as the program, the temporary folder as the
 * working folder and a mode, then checks what the child saw or wrote. The fixture owns one event
 * loop and a launcher made on it; the launcher is declared after the loop, so it is destroyed
 * first. readAll drains a piped descriptor by turning that loop, and the reaping test relies on
 * the loop alone to collect an ended child. A last test checks findExecutable's lookups outside
 * the fixture.
 */
#include "platform/processes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/event_loop.h"
#include "tests/support/temp_folder.h"

namespace tamiral {
namespace {

class ProcessLauncherTest : public ::testing::Test {
 protected:
  // The script is the third argument of `sh -c`, so `$$` inside it is the child's own pid. The
  // default name "sh" is what children() later reports.
  std::optional<StartedChild> run(std::string script, ChildMode mode, std::string name = "sh") {
    ChildRequest request;
    request.arguments = {"sh", "-c", std::move(script)};
    request.folder = folder.path();
    request.mode = mode;
    request.name = std::move(name);
    return processes->start(request);
  }

  // Everything a pipe of ours gives until the child closes it; the wait
  // runs on the loop.
  std::string readAll(int fd) {
    std::string text;
    bool ended = false;
    // Each wake reads at most 256 bytes. A zero read means every writer closed its end, and a
    // negative read is ignored so a later wake retries.
    EventLoop::SourceId source = loop->watchReadable(fd, [&] {
      char bytes[256];
      ssize_t got = ::read(fd, bytes, sizeof bytes);
      if (got > 0) text.append(bytes, static_cast<size_t>(got));
      if (got == 0) ended = true;
    });
    // Turns of at most 100 ms run until end of stream or until five seconds pass, so a child that
    // never closes its end fails the comparison instead of hanging the test.
    for (int64_t deadline = loop->nowMs() + 5000; !ended && loop->nowMs() < deadline;) loop->runOnce(100);
    // The watch is dropped before closing, so the loop never polls a closed descriptor; readAll
    // closes fd whether or not the stream ended.
    loop->remove(source);
    ::close(fd);
    return text;
  }

  // /proc/PID exists while the process runs and also while it is an unreaped zombie, so false here
  // means it has been reaped.
  static bool zombieOrAlive(int pid) { return ::access(("/proc/" + std::to_string(pid)).c_str(), F_OK) == 0; }

  TempFolder folder;
  std::unique_ptr<EventLoop> loop = makeEventLoop();
  std::unique_ptr<ProcessLauncher> processes = makeProcessLauncher(*loop);
};

// Each mode's session and standard streams, seen from inside the child.
TEST_F(ProcessLauncherTest, ModesGiveTheirSessionAndStreams) {
  // Field 6 of /proc/PID/stat is the session id, which equals `$$` only when the child leads its
  // own session. The report line holds the session word, the target of stdin and the working
  // folder.
  const std::string script =
      "[ \"$(cut -d' ' -f6 /proc/$$/stat)\" = $$ ] && s=own || s=ours;"
      "echo $s $(readlink /proc/$$/fd/0) $(pwd) > report";
  // The empty stdinTarget of the foreground case makes the prefix check only "ours ", since that
  // child's stdin is inherited and its target varies.
  struct Case {
    ChildMode mode;
    std::string session, stdinTarget;
  } cases[] = {
      {ChildMode::kDetached, "own", "/dev/null"},
      {ChildMode::kHidden, "own", "/dev/null"},
      {ChildMode::kForeground, "ours", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    std::optional<StartedChild> child = run(script, c.mode);
    ASSERT_TRUE(child);
    // -1 shows that these modes hand back no output pipe.
    EXPECT_EQ(child->pipes.output, -1);
    ASSERT_TRUE(processes->waitForExit(child->pid, 5000));
    std::string report = contentsOf(folder.path() + "/report");
    EXPECT_TRUE(report.starts_with(c.session + " " + c.stdinTarget)) << report;
    EXPECT_TRUE(report.ends_with(folder.path() + "\n")) << report;
  }
}

TEST_F(ProcessLauncherTest, PipedChildTalksThroughThreePipes) {
  std::optional<StartedChild> child = run("read line; echo \"got $line\"; echo oops >&2", ChildMode::kPiped);
  ASSERT_TRUE(child);
  // Input is closed once written, so the child's later reads see end of input.
  ASSERT_EQ(::write(child->pipes.input, "ola\n", 4), 4);
  ::close(child->pipes.input);
  // Output is drained before error; the five bytes written to stderr fit in the pipe, so the child
  // does not block on them meanwhile.
  EXPECT_EQ(readAll(child->pipes.output), "got ola\n");
  EXPECT_EQ(readAll(child->pipes.error), "oops\n");
  EXPECT_TRUE(processes->waitForExit(child->pid, 5000));
  EXPECT_FALSE(processes->running(child->pid));
}

TEST_F(ProcessLauncherTest, DescriptorsOfOursDoNotReachTheChild) {
  int leaky[2];
  ASSERT_EQ(::pipe(leaky), 0);  // no close-on-exec, as a careless library would
  std::optional<StartedChild> child =
      run("[ -e /proc/$$/fd/" + std::to_string(leaky[1]) + " ] && echo leaked || echo clean", ChildMode::kPiped);
  ASSERT_TRUE(child);
  EXPECT_EQ(readAll(child->pipes.output), "clean\n");
  EXPECT_TRUE(processes->waitForExit(child->pid, 5000));
  ::close(child->pipes.input);
  ::close(child->pipes.error);
  ::close(leaky[0]);
  ::close(leaky[1]);
}

// The loop reaps an ended child by itself: nobody asks about it, yet no
// zombie is left.
TEST_F(ProcessLauncherTest, TheLoopReapsEndedChildren) {
  // Nothing waits for or asks about this child, and its exit status 3 is never read.
  std::optional<StartedChild> child = run("exit 3", ChildMode::kDetached);
  ASSERT_TRUE(child);
  // Only loop turns happen here, so any reaping must come from the launcher's own work on the
  // loop.
  for (int64_t deadline = loop->nowMs() + 5000; zombieOrAlive(child->pid) && loop->nowMs() < deadline;)
    loop->runOnce(100);
  EXPECT_FALSE(zombieOrAlive(child->pid));
  EXPECT_FALSE(processes->running(child->pid));
}

TEST_F(ProcessLauncherTest, ChildrenAnswerToTheirNamesUntilTheyEnd) {
  // exec replaces the shell with sleep under the same pid, so the child lives long enough to be
  // listed. The program is still reported as ending in /sh.
  std::optional<StartedChild> child = run("exec sleep 30", ChildMode::kHidden, "cmd.exe");
  ASSERT_TRUE(child);
  std::vector<ChildInfo> children = processes->children();
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0].pid, child->pid);
  EXPECT_EQ(children[0].name, "cmd.exe");
  EXPECT_TRUE(children[0].program.ends_with("/sh"));
  // A 50 ms wait must time out on the sleeping child and return false without ending it.
  EXPECT_FALSE(processes->waitForExit(child->pid, 50));
  processes->stop(child->pid, false);
  EXPECT_TRUE(processes->waitForExit(child->pid, 5000));
  // Once the child has ended and been waited for, it no longer appears in children().
  EXPECT_TRUE(processes->children().empty());
  processes->stop(child->pid, true);  // no longer ours: nothing is signalled
}

// Each case cannot start: an unknown bare name, a file without execute permission, a missing
// working folder, and no arguments at all. None may leave a listed child.
TEST_F(ProcessLauncherTest, WhatCannotStartIsRefused) {
  std::string notExecutable = folder.write("plain.txt", "x");
  struct Case {
    std::vector<std::string> arguments;
    std::string folder;
  } cases[] = {
      {{"no-such-program-tamiral"}, ""},
      {{notExecutable}, ""},
      {{"sh", "-c", "true"}, folder.path() + "/no-such-folder"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    ChildRequest request;
    request.arguments = c.arguments;
    request.folder = c.folder;
    // The streamed text names the failing case by its first argument, and is empty for the case
    // without arguments.
    EXPECT_FALSE(processes->start(request)) << (c.arguments.empty() ? "" : c.arguments[0]);
  }
  EXPECT_TRUE(processes->children().empty());
}

// An absolute path comes back unchanged. A relative path with a slash resolves only against the
// given folder, and finds nothing without one. A bare name is searched in PATH, and an empty name
// yields an empty result.
TEST(FindExecutable, PathsAndNames) {
  TempFolder folder;
  std::string tool = folder.write("bin/tool", "#!/bin/sh\n");
  ::chmod(tool.c_str(), 0755);
  EXPECT_EQ(findExecutable(tool), tool);
  EXPECT_EQ(findExecutable("bin/tool", folder.path()), folder.path() + "/bin/tool");
  EXPECT_EQ(findExecutable("bin/tool"), "");
  EXPECT_TRUE(findExecutable("sh").ends_with("/sh"));
  EXPECT_EQ(findExecutable(""), "");
}

}  // namespace
}  // namespace tamiral
