// The sound device output against a card that needs no hardware: an ALSA
// plugin built with the tests whose position moves with the clock once the
// stream starts, as a real card's does (tests/support/clock_sound_card.cc).
#include <gtest/gtest.h>
#include <stdlib.h>

#include "speech/wave_playback.h"
#include "tests/support/sound_device_fixture.h"
#include "text/cp1252.h"

namespace tamiral {
namespace {

class AlsaSinkTest : public SoundDeviceFixture {
 protected:
  AlsaSinkTest() {
    std::string config = folder.write("asound.conf",
                                      "pcm_type.clockcard { lib \"" TAMIRAL_CLOCK_SOUND_CARD "\" }\n"
                                      "pcm.!default { type clockcard }\n"
                                      "pcm.unplugged { type clockcard dies_after_ms 300 }\n"
                                      "pcm.stuck { type clockcard stuck 1 }\n");
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
  }
  ~AlsaSinkTest() override { unsetenv("ALSA_CONFIG_PATH"); }
};

TEST_F(AlsaSinkTest, ShortSoundsEndOnTheirOwn) {
  useDevice("default");
  expectShortSoundsEndOnTheirOwn();
}

TEST_F(AlsaSinkTest, LongSoundEndsOnItsOwnOrWhenAKeyCutsIt) {
  useDevice("default");
  expectLongSoundEndsOnItsOwnOrWhenAKeyCutsIt();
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
