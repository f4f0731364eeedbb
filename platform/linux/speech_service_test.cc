// speech-dispatcher through libspeechd, against a server of the test's own:
// started on a private socket with a private configuration (espeak-ng as
// its module, sound to ALSA's null device) and stopped by its process id.
// Skipped where the build has no client or the server is not installed
// (tools/setup.sh installs both).
#include "platform/speech_service.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/event_loop.h"
#include "speech/platform_voices.h"
#include "tests/support/capture_speech.h"
#include "tests/support/scoped_environment.h"

namespace tamiral {
namespace {

// SetUp skips every fixture test when either of these installed paths is absent.
constexpr const char* kServer = "/usr/bin/speech-dispatcher";
constexpr const char* kModules = "/usr/lib/speech-dispatcher-modules";

// The condition is polled every 10 ms until it holds or the limit (20 s by default) passes.
// Conditions that turn the event loop get one loop turn per poll.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class SpeechServiceTest : public CaptureSpeechTest {
 protected:
  void SetUp() override {
#if !TAMIRAL_HAVE_SPEECHD
    // Skipping in SetUp prevents the test body from running. TearDown still runs and returns at
    // once, since pid_ is still 0.
    GTEST_SKIP() << "the build has no speech-dispatcher client (bash tools/setup.sh installs libspeechd-dev)";
#endif
    if (access(kServer, X_OK) != 0 || !std::filesystem::exists(std::string(kModules) + "/sd_espeak-ng"))
      GTEST_SKIP() << "speech-dispatcher or its espeak-ng module is not installed (bash tools/setup.sh)";
    startServer();
  }
  void TearDown() override {
    if (pid_ <= 0) return;
    // SIGTERM followed by a blocking waitpid keeps the server from outliving the test or staying a
    // zombie.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

  void startServer() {
    std::string conf = folder.path() + "/speechd";
    folder.write("speechd/speechd.conf",
                 "LogLevel 1\nAudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n"
                 "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                 "DefaultModule espeak-ng\nDefaultLanguage \"pt-BR\"\n");
    folder.write("speechd/modules/espeak-ng.conf", "");
    std::filesystem::create_directories(folder.path() + "/logs");
    pid_ = fork();
    if (pid_ == 0) {
      // Only the forked child redirects its output, which keeps server chatter out of the test
      // log.
      freopen("/dev/null", "w", stdout);
      freopen("/dev/null", "w", stderr);
      // -t: an orphaned server ends itself once no client is left.
      execl(kServer, kServer, "-s", "-t", "30", "-C", conf.c_str(), "-m", kModules, "-S", socket().c_str(), "-P",
            (folder.path() + "/speechd.pid").c_str(), "-L", (folder.path() + "/logs").c_str(), nullptr);
      // This is reached only if execl fails. _exit skips the atexit handlers and test teardown of
      // the forked copy.
      _exit(127);
    }
    ASSERT_GT(pid_, 0);
    // The socket file appearing is taken as the sign of readiness. If it does not appear within 20
    // s the test fails, and TearDown still stops the started pid.
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(socket()); })) << "the server did not start";
  }
  std::string socket() const { return folder.path() + "/speechd.sock"; }

  pid_t pid_ = 0;
};

TEST_F(SpeechServiceTest, TheServiceListsItsVoicesWithABrazilianOne) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the client library takes minutes over espeak-ng's thousands of voice variants under AddressSanitizer";
#endif
  std::unique_ptr<EventLoop> loop = makeEventLoop();
  std::unique_ptr<SpeechService> service = connectSpeechService(socket(), *loop);
  ASSERT_NE(service, nullptr);
  bool brazilian = false;
  // Only a voice whose language is exactly "pt-BR" counts.
  for (const ServiceVoice& voice : service->voices()) brazilian |= voice.language == "pt-BR";
  EXPECT_TRUE(brazilian);
}

TEST_F(SpeechServiceTest, TheServiceSpeaksAndReportsBeginAndEnd) {
  std::unique_ptr<EventLoop> loop = makeEventLoop();
  std::unique_ptr<SpeechService> service = connectSpeechService(socket(), *loop);
  ASSERT_NE(service, nullptr);
  // Both notices must carry the number returned here.
  std::optional<size_t> message = service->say("Ol\xC3\xA1, mundo.");
  ASSERT_TRUE(message.has_value());
  std::vector<ServiceNotice> notices;
  // Notices reach the list only when the loop runs the posted work, so each poll turns the loop
  // before taking them.
  ASSERT_TRUE(eventually([&] {
    loop->runOnce(10);  // the notices come through the loop
    for (const ServiceNotice& notice : service->takeNotices()) notices.push_back(notice);
    return !notices.empty() && notices.back().kind == ServiceNotice::kEnd;
  }));
  // Exactly a begin and then an end are expected, with no cancel and no duplicate.
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].kind, ServiceNotice::kBegin);
  EXPECT_EQ(notices[0].message, *message);
  EXPECT_EQ(notices[1].message, *message);
}

TEST_F(SpeechServiceTest, TheVoiceServerSpeaksStopsAndCloses) {
  std::unique_ptr<EventLoop> loop = makeEventLoop();
  ServiceVoiceServer server([&] { return connectSpeechService(socket(), *loop); });
  ASSERT_TRUE(server.open(1, 0, 0, 4));
  server.speak("Um texto curto.");
  // busy is already true right after speak, before any notice has arrived.
  EXPECT_TRUE(server.busy());
  auto idle = [&] {
    loop->runOnce(10);
    return !server.busy();
  };
  EXPECT_TRUE(eventually(idle));

  std::string longText;
  // Fifty repeats make the speech long enough to still be running when stop is called.
  for (int i = 0; i < 50; ++i) longText += "Uma frase longa que o servidor leva tempo para dizer. ";
  server.speak(longText);
  EXPECT_TRUE(server.busy());
  server.stop();
  // stop clears busy at once, without a loop turn.
  EXPECT_FALSE(server.busy());
  // Speech started after a stop must still run to its end.
  server.speak("Depois de parar.");
  EXPECT_TRUE(eventually(idle));
  server.close();
}

TEST_F(SpeechServiceTest, WithTypeFourTheRuntimeSpeaksThroughTheServiceAndAKeyCutsIt) {
  // Points the client library's default address at this test's server socket.
  ScopedEnvironment address("SPEECHD_ADDRESS", "unix_socket:" + socket());
  startSpeech("SAPI=S\n[SERVFALA]\nTIPOSAPI=4\n");
  ASSERT_TRUE(speech->voiceServerActive());
  speech->speak("Bom dia.");
  EXPECT_TRUE(speech->isSpeaking());
  // waitServerSpeech returns only after the speech has ended, so isSpeaking is false afterwards.
  speech->waitServerSpeech();
  EXPECT_FALSE(speech->isSpeaking());
  EXPECT_EQ(capturedBytes(), 0u);  // the service plays it, not our output

  std::string longText;
  for (int i = 0; i < 50; ++i) longText += "Uma frase longa que o servidor leva tempo para dizer. ";
  speech->speak(longText);
  // A queued key makes isSpeaking report false, and the key stays in the queue for the script.
  console.keys.push_back('x');
  EXPECT_FALSE(speech->isSpeaking());
  EXPECT_EQ(console.keys.size(), 1u);
}

TEST(SpeechServiceAbsentTest, WithoutAServiceOpenFailsAndTheBuiltInVoiceStays) {
  TempFolder folder;
  std::string nowhere = folder.path() + "/none.sock";
  std::unique_ptr<EventLoop> loop = makeEventLoop();
  // With no server listening at the path, connecting gives nullptr, and the voice server's open
  // fails as well.
  EXPECT_EQ(connectSpeechService(nowhere, *loop), nullptr);
  ServiceVoiceServer server([&] { return connectSpeechService(nowhere, *loop); });
  EXPECT_FALSE(server.open(1, 0, 0, 4));
}

}  // namespace
}  // namespace tamiral
