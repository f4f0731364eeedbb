// The waveOut output on a device that plays in real time. Under wine the
// Windows stage gives it a sound card that keeps time (an ALSA plug-in that
// wine's own sound driver plays into); without any device it is skipped.
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include "tests/support/sound_device_fixture.h"

namespace tamiral {
namespace {

class WaveOutTest : public SoundDeviceFixture {
 protected:
  void SetUp() override {
    if (waveOutGetNumDevs() == 0) GTEST_SKIP() << "no wave output device on this machine";
    useDevice("default");
  }
};

TEST_F(WaveOutTest, ShortSoundsEndOnTheirOwn) { expectShortSoundsEndOnTheirOwn(); }

TEST_F(WaveOutTest, LongSoundEndsOnItsOwnOrWhenAKeyCutsIt) { expectLongSoundEndsOnItsOwnOrWhenAKeyCutsIt(); }

// A device number the machine does not have: opening fails with an error
// code (which the user is told), and the script does not wait for a sound
// that is not heard.
TEST_F(WaveOutTest, AMissingDeviceNumberFailsToOpenAndDoesNotWait) {
  useDevice("99");
  int openError = 0;
  speech->wave().onFirstOpen = [&](int error) { openError = error; };
  int took = play(waveFile("long.wav", 2 * 11025, 11025, 8));
  EXPECT_FALSE(console.neededAKey);
  EXPECT_LT(took, 1000);
  EXPECT_NE(openError, 0);
}

}  // namespace
}  // namespace tamiral
