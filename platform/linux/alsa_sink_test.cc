// The sound device output against a card that needs no hardware: an ALSA
// plugin built with the tests whose position moves with the clock once the
// stream starts, as a real card's does (tests/support/clock_sound_card.cc).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "platform/wave_sink.h"
#include "speech/settings.h"
#include "text/cp1252.h"
#include "speech/speech.h"
#include "tests/support/fake_console.h"
#include "tests/support/temp_folder.h"

namespace tamiral {
namespace {

using Clock = std::chrono::steady_clock;

// Waits sleep for real and feed speech; a key arrives at a chosen moment, and
// one is pressed for the test after kGiveUpMs so a sound that never ends
// fails the test instead of hanging it.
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

class AlsaSinkTest : public ::testing::Test {
 protected:
  AlsaSinkTest() {
    std::string config = folder.write("asound.conf",
                                      "pcm_type.clockcard { lib \"" TAMIRAL_CLOCK_SOUND_CARD "\" }\n"
                                      "pcm.!default { type clockcard }\n"
                                      "pcm.unplugged { type clockcard dies_after_ms 300 }\n"
                                      "pcm.stuck { type clockcard stuck 1 }\n");
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    Environment env;
    env.configHome = folder.path() + "/config";
    env.systemFolder = folder.path() + "/etc";
    settings = std::make_unique<Settings>(env);
    speech = std::make_unique<Speech>(console, *fs, *settings);
    speech->log().open(folder.path() + "/fala.log");
    console.speech = speech.get();
  }
  ~AlsaSinkTest() override { unsetenv("ALSA_CONFIG_PATH"); }

  void useDevice(const std::string& name) {
    speech->useWaveSink(makeSoundDeviceSink(name));
    speech->wave().rapidPlayback = speech->wave().periodDropping = false;
  }

  // Plays a WAVE file and returns how long it took, in milliseconds.
  int play(const std::string& path) {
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

  TempFolder folder;
  RealTimeConsole console;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::unique_ptr<Settings> settings;
  std::unique_ptr<Speech> speech;
};

// Far below the device's start threshold, and after one another (the second
// starts on a device that ran empty): each ends on its own, within its length
// and a margin for a loaded machine.
TEST_F(AlsaSinkTest, ShortSoundsEndOnTheirOwn) {
  useDevice("default");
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

TEST_F(AlsaSinkTest, LongSoundEndsOnItsOwnOrWhenAKeyCutsIt) {
  useDevice("default");
  std::string path = waveFile("long.wav", 2 * 11025, 11025, 8);  // 2 s, three blocks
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

// A card unplugged while it plays: the sound ends at once, the user is told
// once (written and logged, as speech cannot be heard), later sounds do not
// wait.
TEST_F(AlsaSinkTest, UnpluggedCardEndsItsSoundsAndIsReportedOnce) {
  useDevice("unplugged");
  std::string path = waveFile("long.wav", 5 * 11025, 11025, 8);  // 5 s: the queue fills up
  int took = play(path);
  EXPECT_FALSE(console.neededAKey);
  EXPECT_LT(took, 300 + 1500);
  EXPECT_FALSE(speech->wave().outputFailure().empty());
  took = play(path);
  EXPECT_FALSE(console.neededAKey);
  EXPECT_LT(took, 1000);
  speech->onMessages();
  std::string line = "Sem saída de som: o dispositivo parou (" + speech->wave().outputFailure() +
                     "); SAIDADEAUDIO em [TRADUTOR] escolhe a saída";
  EXPECT_EQ(console.written, utf8ToCp1252(line) + "\n");
  EXPECT_EQ(contentsOf(folder.path() + "/fala.log"), line + "\n");
}

// A card whose position never moves would keep every block queued: after a
// few seconds without progress it counts as failed.
TEST_F(AlsaSinkTest, CardThatDoesNotPlayCountsAsFailed) {
  useDevice("stuck");
  int took = play(waveFile("short.wav", 2000, 11025, 8));
  EXPECT_FALSE(console.neededAKey);
  EXPECT_LT(took, 3000 + 1500);
  EXPECT_FALSE(speech->wave().outputFailure().empty());
}

}  // namespace
}  // namespace tamiral
