// The media layer over a real mpv playing a generated sound, with audio
// output off. Skipped only where mpv is not installed (tools/setup.sh
// installs it).
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/media_control.h"
#include "speech/media_interpreter.h"
#include "speech/wave_playback.h"
#include "tests/support/temp_folder.h"

namespace tamiral {
namespace {

// Each PATH folder is checked for an executable file with that name. An unset PATH searches
// nothing, and empty entries are skipped.
bool programOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Three seconds of a 440 Hz tone, 8-bit mono at 8000 samples per second.
std::string threeSecondTone() {
  constexpr uint32_t kRate = 8000;
  std::string samples;
  for (uint32_t i = 0; i < 3 * kRate; ++i)
    samples += static_cast<char>(128 + std::lround(60 * std::sin(2 * M_PI * 440 * i / kRate)));
  return buildWaveHeader(samples.size(), kRate, 8, 1) + samples;
}

// Polls until the condition holds or the time is up.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    // Polls every 20 ms; the condition is tested once more after each sleep before the deadline is
    // checked again.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// waitpid(-1, WNOHANG) fails with ECHILD only when this process has no child left at all. A
// running child gives 0 instead.
bool noChildrenLeft() { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

class MpvMediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!programOnPath("mpv")) GTEST_SKIP() << "mpv is not installed (bash tools/setup.sh installs it)";
    MediaOptions options;
    // The null device plays without sound, and the sockets go to a folder of the test's own so it
    // can be checked for leftovers.
    options.audioDevice = "null";
    options.socketFolder = sockets.path();
    media = std::make_unique<MediaInterpreter>(*fs, makeMpvPlayers(options));
  }

  // std::stoll throws on an empty reply, such as one for an alias that is not open.
  int64_t position() { return std::stoll(media->send("status som position")); }

  TempFolder folder;
  TempFolder sockets;
  // Members are initialized in declaration order, so folder exists before the tone is written into
  // it.
  std::string tone = folder.write("tom de teste.wav", threeSecondTone());
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::unique_ptr<MediaInterpreter> media;
};

TEST_F(MpvMediaTest, PlaysPausesSeeksAndCloses) {
  ASSERT_EQ(media->send("open \"" + tone + "\" alias som"), "1");
  // The player deletes its socket and folder once connected, so the folder must already be empty.
  EXPECT_TRUE(std::filesystem::is_empty(sockets.path()));  // nothing left should this process be killed
  EXPECT_EQ(media->send("status som length"), "3000");
  EXPECT_EQ(media->send("status som mode"), "stopped");
  EXPECT_EQ(position(), 0);

  media->send("play som");
  EXPECT_EQ(media->send("status som mode"), "playing");
  // Playback runs in real time, so the position is polled until 300 ms have passed.
  EXPECT_TRUE(eventually([&] { return position() >= 300; })) << position();

  media->send("pause som");
  EXPECT_EQ(media->send("status som mode"), "paused");
  // A block already decoded may still move the position a few milliseconds
  // (seen on a loaded machine); once settled it must hold.
  int64_t paused = -1;
  EXPECT_TRUE(eventually([&] {
    int64_t before = position();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    paused = position();
    return paused == before;
  }));
  // Once the position has settled, a further 300 ms of pause must not move it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(position(), paused);

  media->send("seek som to 2000");
  // The seek waits for playback to restart there, so the position is exact at once, and the mode
  // then reads stopped.
  EXPECT_EQ(position(), 2000);
  EXPECT_EQ(media->send("status som mode"), "stopped");

  media->send("setaudio som left volume to 500");
  media->send("play som");
  EXPECT_TRUE(eventually([&] { return position() > 2000; })) << position();
  // The mode falls back to stopped at the end, with the position near 3000 ms.
  EXPECT_TRUE(eventually([&] { return media->send("status som mode") == "stopped"; }));
  EXPECT_GE(position(), 2900);

  // Playing from a place still works after the end, because the file stays open there.
  media->send("play som from 1000");
  EXPECT_EQ(media->send("status som mode"), "playing");
  EXPECT_TRUE(eventually([&] { return position() > 1000; })) << position();

  media->send("close som");
  EXPECT_EQ(media->send("status som mode"), "");
  // Closing must have ended and reaped the player's process.
  EXPECT_TRUE(noChildrenLeft());
}

TEST_F(MpvMediaTest, WhatCannotBePlayedDoesNotOpen) {
  std::string text = folder.write("texto.wav", "isto não é som");
  // Text posing as a wave file opens nothing, and neither does a missing file; neither may leave a
  // child behind.
  EXPECT_EQ(media->send("open \"" + text + "\" alias x"), "");
  EXPECT_EQ(media->send("open \"" + folder.path() + "/falta.wav\" alias x"), "");
  EXPECT_TRUE(noChildrenLeft());
}

TEST_F(MpvMediaTest, PlayersEndWithTheMediaLayer) {
  ASSERT_EQ(media->send("open \"" + tone + "\" alias um"), "1");
  // Playing a file that has no alias replies empty but still starts a player, which its file name
  // then reaches.
  ASSERT_EQ(media->send("play \"" + tone + "\""), "");
  EXPECT_EQ(media->send("status \"" + tone + "\" mode"), "playing");
  // Destroying the media layer must end and reap both players.
  media.reset();
  EXPECT_TRUE(noChildrenLeft());
}

}  // namespace
}  // namespace tamiral
