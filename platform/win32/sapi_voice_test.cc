/*
 * Drives the SAPI voice through SapiVoiceServer with a fake console. On real Windows, a voice must
 * speak, report when it ends and be cut short by stop, with no beeps. Under wine, connecting must
 * fail, and the server must carry the same failure text while speak, stop and close stay harmless.
 */
#include "platform/sapi_voice.h"

#include <gtest/gtest.h>

#include <chrono>

#include "speech/sapi_voice_server.h"
#include "tests/support/fake_console.h"
#include "tests/support/under_wine.h"

namespace tamiral {
namespace {

// Spins on busy() and returns true only if the voice is still busy past the limit, so false means
// speech ended in time.
bool busyFor(SapiVoiceServer& server, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (server.busy()) {
    if (std::chrono::steady_clock::now() > end) return true;
  }
  return false;
}

TEST(SapiVoiceTest, ARealVoiceSpeaksReportsItsEndAndIsCut) {
  if (underWine()) GTEST_SKIP() << "wine's SAPI answers E_NOTIMPL to SetInterest, SetRate and Speak: nothing can speak";
  FakeConsole console;
  SapiVoiceServer server(console, connectSapiVoice);
  ASSERT_TRUE(server.open(1, 0, 0, 5)) << server.failure();
  EXPECT_FALSE(server.voiceName().empty());

  server.speak("Um, dois.");
  EXPECT_TRUE(server.busy());  // a spoken text lasts longer than one look
  EXPECT_FALSE(busyFor(server, std::chrono::seconds(20)));

  server.speak("Uma frase longa que a parada corta bem antes do seu fim, e que sem ela duraria alguns segundos.");
  EXPECT_TRUE(server.busy());
  // stop must end the long sentence well within two seconds.
  server.stop();
  EXPECT_FALSE(busyFor(server, std::chrono::seconds(2)));
  server.close();
  EXPECT_TRUE(console.sounds.empty());  // no refusal beeps
}

// wine 8 creates the voice object and lists one voice, but answers "not
// implemented" to everything that would speak: a missing service.
TEST(SapiVoiceTest, UnderWineTheVoiceIsMissingWithItsReason) {
  if (!underWine()) GTEST_SKIP() << "real Windows has working SAPI voices (the test above)";
  SapiConnection connection = connectSapiVoice();
  EXPECT_EQ(connection.voice, nullptr);
  // 0x80004001 is E_NOTIMPL, the answer named in the skip message of the test above.
  EXPECT_NE(connection.failure.find("0x80004001"), std::string::npos) << connection.failure;

  FakeConsole console;
  SapiVoiceServer server(console, connectSapiVoice);
  EXPECT_FALSE(server.open(1, 0, 0, 5));
  // The server reports exactly the connection's failure text.
  EXPECT_EQ(server.failure(), connection.failure);
  server.speak("nada");
  server.stop();
  EXPECT_FALSE(server.busy());
  server.close();
}

}  // namespace
}  // namespace tamiral
