/*
 * Drives SapiVoiceServer with a fake voice that records each voice index, rate, text and wait it
 * is given. The fake can refuse speech, or report speech as unfinished for a set number of waits.
 * The fixture's connector makes a new fake on every open, and every fake writes into one shared
 * Log, so what it recorded outlives the voice the server drops.
 */
#include "speech/sapi_voice_server.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/fake_console.h"

namespace tamiral {
namespace {

// Records what the server asks of the voice; speech "plays" for as many
// waits as the test says.
class FakeSapiVoice : public SapiVoice {
 public:
  // released is set by the fake's destructor, so a test can see when the server has let its voice
  // go.
  struct Log {
    std::vector<std::string> names = {"Microsoft Maria", "Microsoft Zira", "Microsoft Daniel"};
    std::optional<size_t> voice;
    std::optional<int> rate;
    struct Spoken {
      std::string text;
      bool purge;
      bool operator==(const Spoken&) const = default;
    };
    std::vector<Spoken> spoken;
    bool refuse = false;
    int waitsUntilDone = 0;  // waits that time out before the end
    std::vector<int> waits;
    bool released = false;
  };
  explicit FakeSapiVoice(Log& log) : log_(log) {}
  ~FakeSapiVoice() override { log_.released = true; }
  std::vector<std::string> voices() override { return log_.names; }
  bool setVoice(size_t index) override {
    log_.voice = index;
    return true;
  }
  bool setRate(int rate) override {
    log_.rate = rate;
    return true;
  }
  bool speak(std::string_view text, bool purgeFirst) override {
    if (log_.refuse) return false;
    log_.spoken.push_back({std::string(text), purgeFirst});
    return true;
  }
  bool waitUntilDone(int milliseconds) override {
    log_.waits.push_back(milliseconds);
    // Returns false for the set number of waits, then reports that speech is done.
    if (log_.waitsUntilDone == 0) return true;
    --log_.waitsUntilDone;
    return false;
  }

 private:
  Log& log_;
};

class SapiVoiceServerTest : public ::testing::Test {
 protected:
  FakeConsole console;
  FakeSapiVoice::Log log;
  // Every open gets a fresh fake with an empty failure, and replaces the voice from the open
  // before.
  SapiVoiceServer server{console, [this] { return SapiConnection{std::make_unique<FakeSapiVoice>(log), {}}; }};
};

// Voice numbers count from 1, so 3 picks index 2. Pitch 77 and type 5 change nothing. 0, 4 and -1
// fall outside the three names and give index 0 at rate 0.
TEST_F(SapiVoiceServerTest, TheNumberIndexesThePlatformsListAndTheRatePassesUnchanged) {
  struct Case {
    int voice, rate;
    size_t index;
    int setRate;
    std::string name;
  } cases[] = {{1, 4, 0, 4, "Microsoft Maria"},
               {3, -7, 2, -7, "Microsoft Daniel"},
               {2, 10, 1, 10, "Microsoft Zira"},
               // The engine's own scale: a value it refuses leaves its speed.
               {2, -15, 1, -15, "Microsoft Zira"},
               // Outside the list: voice 1 at rate 0.
               {0, 5, 0, 0, "Microsoft Maria"},
               {4, 5, 0, 0, "Microsoft Maria"},
               {-1, -5, 0, 0, "Microsoft Maria"}};
  for (const Case& c : cases) {
    log.voice.reset();
    log.rate.reset();
    ASSERT_TRUE(server.open(c.voice, c.rate, 77, 5)) << c.voice;
    EXPECT_EQ(log.voice, c.index) << c.voice;
    EXPECT_EQ(log.rate, c.setRate) << c.voice;
    EXPECT_EQ(server.voiceName(), c.name) << c.voice;
    EXPECT_TRUE(server.failure().empty());
    server.close();
  }
}

TEST_F(SapiVoiceServerTest, WithoutAVoiceObjectOrAnyVoiceOpenFailsWithTheReasonAndTheRestIsHarmless) {
  // The connection has no voice but carries a reason, and open keeps that reason as failure().
  SapiVoiceServer missing(console, [] { return SapiConnection{nullptr, "SAPI voice events (SetInterest): 0x80004001"}; });
  EXPECT_FALSE(missing.open(1, 0, 0, 5));
  EXPECT_EQ(missing.failure(), "SAPI voice events (SetInterest): 0x80004001");
  missing.speak("nada");
  missing.stop();
  EXPECT_FALSE(missing.busy());
  missing.close();
  // With no voice, speak, stop and close do nothing, and no beep sounds.
  EXPECT_TRUE(console.sounds.empty());

  log.names.clear();
  EXPECT_FALSE(server.open(1, 0, 0, 5));
  EXPECT_EQ(server.failure(), "no SAPI voices are installed");
  // The fake is destroyed because open moves a voice in only after it finds at least one name.
  EXPECT_TRUE(log.released);
  server.speak("nada");
  EXPECT_TRUE(log.spoken.empty());
  EXPECT_FALSE(server.busy());
}

TEST_F(SapiVoiceServerTest, TextsGoAsTheyAreAnEmptyOneAsASpaceAndARefusalBeeps) {
  ASSERT_TRUE(server.open(1, 0, 0, 5));
  // Markup, accented bytes and trailing blanks all go through unchanged.
  server.speak("Ol\xE1, <b>voc\xEA</b>  ");
  server.speak("");
  EXPECT_EQ(log.spoken, (std::vector<FakeSapiVoice::Log::Spoken>{{"Ol\xE1, <b>voc\xEA</b>  ", false}, {" ", false}}));
  EXPECT_TRUE(console.sounds.empty());
  log.refuse = true;
  // The refusing fake makes speak return false, which plays one beep.
  server.speak("recusado");
  EXPECT_EQ(console.sounds, (std::vector<std::string>{"beep"}));
}

TEST_F(SapiVoiceServerTest, BusyUntilTheEngineEndsStopPurgesAndCloseWaitsForTheEnd) {
  ASSERT_TRUE(server.open(1, 0, 0, 5));
  server.speak("um texto longo");
  log.waitsUntilDone = 2;
  // Each busy call makes one wait of kBusyWaitMs; the first two time out and the third finds the
  // end.
  EXPECT_TRUE(server.busy());
  EXPECT_TRUE(server.busy());
  EXPECT_FALSE(server.busy());
  EXPECT_EQ(log.waits, (std::vector<int>{SapiVoiceServer::kBusyWaitMs, SapiVoiceServer::kBusyWaitMs,
                                         SapiVoiceServer::kBusyWaitMs}));

  server.stop();
  EXPECT_EQ(log.spoken.back(), (FakeSapiVoice::Log::Spoken{" ", true}));

  log.waitsUntilDone = 3;
  log.waits.clear();
  server.close();
  // close asks busy until it answers no: three timeouts plus the final done make four waits.
  EXPECT_EQ(log.waits.size(), 4u);
  EXPECT_TRUE(log.released);
  EXPECT_FALSE(server.busy());
}

}  // namespace
}  // namespace tamiral
