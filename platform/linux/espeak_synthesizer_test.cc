// espeak-ng's library as the voice server, speaking into the capture file.
// Skipped only where the build found no espeak-ng (tools/setup.sh installs it).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/speech_synthesizer.h"
#include "speech/platform_voices.h"
#include "text/cp1252.h"
#include "tests/support/capture_speech.h"

namespace tamiral {
namespace {

// The sentence is in Windows-1252, since the log check converts it with cp1252ToUtf8; its escaped
// byte is one character there.
constexpr std::string_view kSentence = "Bom dia, este \xE9 um teste da voz brasileira.";

// A null synthesizer means the build lacks espeak-ng or the library did not start.
bool synthesizerAvailable() { return loadSpeechSynthesizer() != nullptr; }

// 16-bit mono at 22050 Hz is 44100 bytes a second, so 88200 bytes are 2.0 s.
double secondsOf(size_t bytes16) { return static_cast<double>(bytes16) / (2 * 22050); }

class EspeakVoiceTest : public CaptureSpeechTest {
 protected:
  void SetUp() override {
    if (!synthesizerAvailable()) GTEST_SKIP() << "the build has no espeak-ng (bash tools/setup.sh installs it)";
  }
  // Seconds of sound for one sentence said by a server opened this way.
  double sentenceSeconds(int voice, int rate) {
    SynthVoiceServer server(*speech, console, loadSpeechSynthesizer);
    EXPECT_TRUE(server.open(voice, rate, 0, 5));
    // Only the bytes this server adds count, so earlier speech in the same test is left out.
    size_t before = capturedBytes();
    server.speak(kSentence);
    waitWhileBusy(server);
    server.close();
    return secondsOf(capturedBytes() - before);
  }
};

TEST_F(EspeakVoiceTest, TheLibraryOffersABrazilianVoiceAt22050Hz) {
  std::unique_ptr<SpeechSynthesizer> synth = loadSpeechSynthesizer();
  // The rate is the one espeak_Initialize reported when the library started.
  EXPECT_EQ(synth->sampleRate(), 22050u);
  bool brazilian = false;
  for (const SynthVoice& voice : synth->voices()) {
    for (const std::string& language : voice.languages) brazilian |= language == "pt-br";
  }
  EXPECT_TRUE(brazilian);
}

TEST_F(EspeakVoiceTest, ASentenceIsSpokenIntoOurOutputByTheBrazilianVoice) {
  // These settings run the voice server with voice 1 and log each spoken text to fala.log.
  startSpeech("SAPI=S\nREGISTRODAFALA=" + folder.path() + "/fala.log\n[SERVFALA]\nTIPOSAPI=5\nVOZ=1\n");
  ASSERT_TRUE(speech->voiceServerActive());
  auto* server = dynamic_cast<SynthVoiceServer*>(speech->voiceServer());
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(server->voiceIdentifier(), "roa/pt-BR");

  speech->speak(kSentence);
  EXPECT_TRUE(speech->isSpeaking());
  speech->waitServerSpeech();
  EXPECT_FALSE(speech->isSpeaking());
  // The capture's header must carry the library's format: 22050 Hz, 16 bits, one channel.
  EXPECT_EQ(waveFormatOf(capturePath()), (WaveFormat{22050, 16, 1}));
  double seconds = secondsOf(capturedBytes());
  EXPECT_GT(seconds, 1.5);  // about 2.8 s at espeak-ng's default speed
  EXPECT_LT(seconds, 6.0);
  // The log holds the text as UTF-8, followed by a newline.
  EXPECT_EQ(contentsOf(folder.path() + "/fala.log"), cp1252ToUtf8(kSentence) + "\n");
}

TEST_F(EspeakVoiceTest, AVoiceOutsideTheListIsVoiceOneAtRateZero) {
  startSpeech();
  double normal = sentenceSeconds(1, 0);
  double faster = sentenceSeconds(1, 5);
  // Rate 5 must speak at least 20% faster than rate 0.
  EXPECT_LT(faster, 0.8 * normal);
  // Voices 0 and 999 fall back to the Brazilian voice, and their rate of 5 is not applied, so they
  // take the normal time within 5%.
  for (int voice : {0, 999}) {
    SynthVoiceServer server(*speech, console, loadSpeechSynthesizer);
    ASSERT_TRUE(server.open(voice, 5, 0, 5));
    EXPECT_EQ(server.voiceIdentifier(), "roa/pt-BR") << voice;
    server.close();
    EXPECT_NEAR(sentenceSeconds(voice, 5), normal, 0.05 * normal) << voice;
  }
}

TEST_F(EspeakVoiceTest, AKeyCutsItWithinOneBlockAndStaysInTheKeyBuffer) {
  startSpeech("SAPI=S\n[SERVFALA]\nTIPOSAPI=5\n");
  ASSERT_TRUE(speech->voiceServerActive());
  std::string text;
  // Ten sentences, so speech is still going 500 ms in.
  for (int i = 0; i < 10; ++i) text += std::string(kSentence) + " ";
  speech->speak(text);
  console.delayMs(500);
  EXPECT_TRUE(speech->isSpeaking());
  // No bytes may follow the key. The total stays below ten sentences at 1.5 s each.
  size_t queuedAtKey = capturedBytes();
  console.keys.push_back('x');
  console.delayMs(10);
  EXPECT_FALSE(speech->isSpeaking());
  // Blocks queued for output are dropped, not played out.
  EXPECT_EQ(speech->wave().queuedBlocks(), 0);
  console.delayMs(2000);
  EXPECT_EQ(capturedBytes(), queuedAtKey);
  EXPECT_LT(secondsOf(queuedAtKey), 10 * 1.5);
  // The key that cut speech is not consumed; it stays for the script to read.
  ASSERT_EQ(console.keys.size(), 1u);
  EXPECT_EQ(console.keys.front(), 'x');
}

TEST_F(EspeakVoiceTest, ReconfiguringSwitchesToTheServerAndBack) {
  startSpeech();
  EXPECT_FALSE(speech->voiceServerActive());
  speech->reconfigure(3, true, 5, 0, 0, 1);  // as SINTCONFIG 1 -1 5 1 0 0
  ASSERT_TRUE(speech->voiceServerActive());
  speech->speak("Primeiro texto.");
  speech->waitServerSpeech();
  EXPECT_EQ(waveFormatOf(capturePath()), (WaveFormat{22050, 16, 1}));

  speech->reconfigure(3, false, 5, 0, 0, 1);  // as SINTCONFIG 0 ...
  EXPECT_FALSE(speech->voiceServerActive());
  speech->speak("casa");
  EXPECT_EQ(waveFormatOf(folder.path() + "/saida-2.wav"), (WaveFormat{11025, 8, 1}));  // the built-in voice

  speech->reconfigure(3, true, 5, 0, 0, 1);  // the library starts again
  ASSERT_TRUE(speech->voiceServerActive());
  speech->speak("De novo.");
  speech->waitServerSpeech();
  // The third capture, less its 44-byte header, must hold over 0.2 s: the restarted library still
  // speaks.
  EXPECT_GT(secondsOf(contentsOf(folder.path() + "/saida-3.wav").size() - 44), 0.2);
}

}  // namespace
}  // namespace tamiral
