/*
 * Runs TOCA and MCI through executeLine against a scripted media control and a console that
 * records waits instead of sleeping. Every media string sent and every delay land in order in one
 * shared transcript vector. Each test installs an answer function on rt.media before running a
 * line, then compares the whole transcript.
 */
#include "speech/media_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/engine.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_console.h"

namespace tamiral {
namespace {

// One transcript of what was sent and how long the command waited.
class TranscriptConsole : public FakeConsole {
 public:
  explicit TranscriptConsole(std::vector<std::string>& transcript) : transcript_(transcript) {}
  // Records the wait instead of sleeping, so the polling rhythm of TOCA shows up as "delay 100"
  // entries between the questions.
  void delayMs(int milliseconds) override { transcript_.push_back("delay " + std::to_string(milliseconds)); }

 private:
  std::vector<std::string>& transcript_;
};

class ScriptedMedia : public MediaControl {
 public:
  using Answer = std::function<std::string(std::string_view)>;
  ScriptedMedia(std::vector<std::string>& transcript, Answer answer)
      : transcript_(transcript), answer_(std::move(answer)) {}
  // The command is logged before the answer is computed, so an answer that feeds keys still
  // appears after the command that caused it.
  std::string send(std::string_view command) override {
    transcript_.emplace_back(command);
    return answer_(command);
  }

 private:
  std::vector<std::string>& transcript_;
  Answer answer_;
};

class MediaCommandTest : public ::testing::Test {
 protected:
  MediaCommandTest() { resetEngine(rt); }

  bool exec(std::string_view line) { return executeLine(rt, line, false); }
  // Replaces whatever control rt.media held; the earlier one is destroyed by the unique_ptr.
  void answerWith(ScriptedMedia::Answer answer) { rt.media = std::make_unique<ScriptedMedia>(transcript, answer); }
  // "playing" for the first `times` mode questions, then "stopped".
  void playFor(int times) {
    // Only the mode question is counted; every other string gets an empty answer. With playFor(2)
    // the answers run "playing", "playing", then "stopped".
    answerWith([this, times](std::string_view command) -> std::string {
      if (command != "status myfile mode") return "";
      return ++modeQuestions <= times ? "playing" : "stopped";
    });
  }

  // Declared before console and rt because console keeps a reference to it, and members are built
  // in declaration order.
  std::vector<std::string> transcript;
  int modeQuestions = 0;
  TranscriptConsole console{transcript};
  FakeClock clock;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  // Built last, from console, clock and *fs, which must already exist.
  Runtime rt{console, clock, *fs};
};

TEST_F(MediaCommandTest, TocaWaitsForTheEndAskingEveryTenthOfASecond) {
  // Two "playing" answers followed by "stopped" give three delay-and-ask rounds before the stop
  // and close.
  playFor(2);
  ASSERT_TRUE(exec("TOCA \"som\\musica.mp3\""));
  EXPECT_EQ(transcript, (std::vector<std::string>{
                            "open \"som\\musica.mp3\" alias myfile", "play myfile",
                            "delay 100", "status myfile mode",
                            "delay 100", "status myfile mode",
                            "delay 100", "status myfile mode",
                            "stop myfile", "close myfile",
                        }));
}

TEST_F(MediaCommandTest, AKeyStopsTocaAndIsNotKept) {
  answerWith([this](std::string_view command) -> std::string {
    // The key arrives during the second mode question, so TOCA ends after two rounds even though
    // the answer still says playing.
    if (command == "status myfile mode" && ++modeQuestions == 2) console.feedKeys("a\r");
    return command == "status myfile mode" ? "playing" : "";
  });
  ASSERT_TRUE(exec("TOCA \"longa.mp3\""));
  EXPECT_EQ(transcript, (std::vector<std::string>{
                            "open \"longa.mp3\" alias myfile", "play myfile",
                            "delay 100", "status myfile mode",
                            "delay 100", "status myfile mode",
                            "stop myfile", "close myfile",
                        }));
  // The key that ended the play was consumed, along with its "\r".
  EXPECT_TRUE(console.keys.empty());
}

TEST_F(MediaCommandTest, TocaWithAmpersandStartsThePlayAndReturns) {
  // With "&" no mode question is asked, so the 1000 never comes into play. Only the bare play
  // string goes out, with no open or alias.
  playFor(1000);
  ASSERT_TRUE(exec("TOCA \"som\\fundo musical.mp3\" &"));
  EXPECT_EQ(transcript, std::vector<std::string>{"play \"som\\fundo musical.mp3\""});
}

TEST_F(MediaCommandTest, TocaAndMciRefuseMissingOrLeftOverArguments) {
  // The empty transcript at the end shows that no refused line reached the media control.
  playFor(0);
  for (std::string_view line : {
           "TOCA", "TOCA &", "TOCA \"a.mp3\" \"b.mp3\"", "TOCA \"a.mp3\" & &", "MCI", "MCI r", "MCI \"play x\"",
           "MCI r \"play x\" resto",
       }) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(exec(line));
  }
  EXPECT_TRUE(transcript.empty());
}

TEST_F(MediaCommandTest, MciKeepsTheAnswerEvenWhenEmpty) {
  answerWith([](std::string_view command) -> std::string { return command == "status musica length" ? "215000" : ""; });
  // Set through the upper-case slot but named $comando in the line, so variable names match across
  // case.
  rt.vars.set(rt.vars.namedSlot("COMANDO"), "status musica length");
  ASSERT_TRUE(exec("MCI $duracao $comando"));
  EXPECT_EQ(rt.vars.get(rt.vars.namedSlot("DURACAO")), "215000");
  // A value set before the call shows that an empty answer still overwrites it.
  rt.vars.set(VariableStore::letterSlot('r'), "antes");
  ASSERT_TRUE(exec("mci r \"close musica\""));
  EXPECT_EQ(rt.vars.get(VariableStore::letterSlot('r')), "");
  EXPECT_EQ(transcript, (std::vector<std::string>{"status musica length", "close musica"}));
}

}  // namespace
}  // namespace tamiral
