// Plays WAVE files through a real sound device output and times them, for
// the tests of each system's device output. Waits sleep for real and feed
// speech; a key arrives at a chosen moment, and one is pressed for the test
// after kGiveUpMs so a sound that never ends fails the test instead of
// hanging it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/file_system.h"
#include "platform/wave_sink.h"
#include "speech/settings.h"
#include "speech/speech.h"
#include "tests/support/fake_console.h"
#include "tests/support/temp_folder.h"

namespace tamiral {

class RealTimeConsole : public FakeConsole {
 public:
  static constexpr int kGiveUpMs = 8000;
  void processMessages() override {
    if (speech) speech->onMessages();
  }
  void delayMs(int milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    waitedMs += milliseconds;
    if (keyAtMs >= 0 && waitedMs >= keyAtMs && keys.empty()) keys.push_back('k');
    if (waitedMs >= kGiveUpMs && keys.empty()) {
      neededAKey = true;
      keys.push_back('k');
    }
    if (speech) speech->onDelay(milliseconds);
  }
  Speech* speech = nullptr;
  int waitedMs = 0;
  int keyAtMs = -1;
  bool neededAKey = false;
};

class SoundDeviceFixture : public ::testing::Test {
 protected:
  SoundDeviceFixture() {
    Environment env;
    env.configHome = folder.path() + "/config";
    env.systemFolder = folder.path() + "/etc";
    settings = std::make_unique<Settings>(env);
    speech = std::make_unique<Speech>(console, *fs, *settings);
    speech->log().open(folder.path() + "/fala.log");
    console.speech = speech.get();
  }

  void useDevice(const std::string& name) {
    speech->useWaveSink(makeSoundDeviceSink(name));
    speech->wave().rapidPlayback = speech->wave().periodDropping = false;
  }

  // Plays a WAVE file and returns how long it took, in milliseconds.
  int play(const std::string& path) {
    using Clock = std::chrono::steady_clock;
    console.keys.clear();
    console.waitedMs = 0;
    console.neededAKey = false;
    Clock::time_point start = Clock::now();
    speech->wave().playWaveFile(path);
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
  }

  std::string waveFile(std::string_view name, size_t dataBytes, uint32_t rate, uint16_t bits) {
    return folder.write(name, buildWaveHeader(dataBytes, rate, bits, 1) + std::string(dataBytes, '\x10'));
  }

  // Sounds far below a device's start threshold, one after another (the
  // second starts on a device that ran empty): each ends on its own, within
  // its length and a margin for a loaded machine.
  void expectShortSoundsEndOnTheirOwn() {
    struct Case {
      const char* name;
      size_t bytes;
      uint32_t rate;
      uint16_t bits;
      int lengthMs;
    } cases[] = {
        {"beep.wav", 512, 11025, 8, 46},
        {"letter.wav", 5000, 22050, 16, 113},
        {"again.wav", 512, 11025, 8, 46},
        {"partial_frame.wav", 1001, 11025, 16, 45},  // half a frame at the end
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      int took = play(waveFile(c.name, c.bytes, c.rate, c.bits));
      EXPECT_FALSE(console.neededAKey);
      EXPECT_GE(took, c.lengthMs - 15);
      EXPECT_LT(took, c.lengthMs + 1500);
      EXPECT_EQ(speech->wave().queuedBlocks(), 0);
    }
    EXPECT_TRUE(speech->wave().outputFailure().empty());
  }

  // Two seconds in three blocks: it lasts its length, or ends soon after a
  // key cuts it.
  void expectLongSoundEndsOnItsOwnOrWhenAKeyCutsIt() {
    std::string path = waveFile("long.wav", 2 * 11025, 11025, 8);
    int took = play(path);
    EXPECT_FALSE(console.neededAKey);
    EXPECT_GE(took, 1950);
    EXPECT_LT(took, 2000 + 1500);

    console.keyAtMs = 300;
    took = play(path);
    EXPECT_FALSE(console.neededAKey);
    EXPECT_LT(took, 300 + 1000);
    EXPECT_EQ(speech->wave().queuedBlocks(), 0);
  }

  TempFolder folder;
  RealTimeConsole console;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::unique_ptr<Settings> settings;
  std::unique_ptr<Speech> speech;
};

}  // namespace tamiral
