/*
 * Checks the voice-numbering, voice-choice, espeak-scale and text-cutting helpers against tables
 * of cases, then drives each Linux voice server against a fake. The synthesizer server runs on a
 * capturing speech fixture, so the bytes that reach the wave output can be counted and keys can be
 * pushed into the console. The service server runs against a fake whose log records every request
 * and hands back whatever notices the test puts in it.
 */
#include "speech/platform_voices.h"

#include <gtest/gtest.h>

#include "tests/support/capture_speech.h"

namespace tamiral {
namespace {

TEST(PortugueseFirstTest, BrazilianThenPortugueseThenTheRestAsListed) {
  std::vector<std::vector<std::string>> voices = {
      {"af"}, {"pt-pt", "pt"}, {"en-gb", "en"}, {"pt-br"}, {"es"}, {"pt-br"}};
  // Ranks are af 2, pt-pt/pt 1, en 2, pt-br 0, es 2, pt-br 0; the stable sort keeps listed order
  // within a rank, giving 3, 5, then 1, then 0, 2, 4.
  EXPECT_EQ(portugueseFirst(voices), (std::vector<size_t>{3, 5, 1, 0, 2, 4}));
  EXPECT_TRUE(portugueseFirst({}).empty());
}

TEST(ChooseVoiceTest, ANumberOutsideTheListIsVoiceOneAtRateZero) {
  struct Case {
    int voice, rate;
    size_t count;
    size_t index;
    int chosenRate;
  } cases[] = {{1, 5, 3, 0, 5}, {3, -2, 3, 2, -2}, {0, 5, 3, 0, 0}, {4, 5, 3, 0, 0}, {-1, 7, 3, 0, 0}, {999, 9, 3, 0, 0}};
  for (const Case& c : cases) {
    VoiceChoice choice = chooseVoice(c.voice, c.rate, c.count);
    EXPECT_EQ(choice.index, c.index) << c.voice;
    EXPECT_EQ(choice.rate, c.chosenRate) << c.voice;
  }
}

TEST(EspeakScalesTest, RateAndPitchMapLinearlyWithinTheEnginesRanges) {
  struct Case {
    int value, wordsPerMinute, pitch;
  } cases[] = {{0, 175, 50}, {5, 275, 75}, {10, 375, 100}, {-4, 95, 30}, {-10, 80, 0}, {20, 450, 100}, {-2147483647, 80, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(espeakWordsPerMinute(c.value), c.wordsPerMinute) << c.value;
    EXPECT_EQ(espeakPitch(c.value), c.pitch) << c.value;
  }
}

TEST(SpeechPiecesTest, CutAtSentenceEndsAndLongRunsAtBlanks) {
  auto texts = [](std::string_view text) {
    std::vector<std::string> out;
    for (const SpeechPiece& piece : speechPieces(text)) out.push_back(piece.text + (piece.sentenceEnd ? "|" : ""));
    return out;
  };
  // The blanks after each sentence stay with it, and only the final piece has its sentenceEnd
  // cleared.
  EXPECT_EQ(texts("Olá. Tudo bem?  Sim!"), (std::vector<std::string>{"Olá. |", "Tudo bem?  |", "Sim!"}));
  // Dots with no blank after them, as in numbers and addresses, make no cut.
  EXPECT_EQ(texts("3.14 e www.x.br"), (std::vector<std::string>{"3.14 e www.x.br"}));
  // A line end closes the piece, and the run of line ends stays with the first piece.
  EXPECT_EQ(texts("linha\n\noutra."), (std::vector<std::string>{"linha\n\n|", "outra."}));
  // The trailing blank makes this a sentence end, but as the only and last piece it loses its
  // pause.
  EXPECT_EQ(texts("fim. "), (std::vector<std::string>{"fim. "}));
  EXPECT_TRUE(texts("").empty());

  std::string words;
  while (words.size() < 2 * kMaxPieceBytes) words += "palavra ";
  std::vector<SpeechPiece> pieces = speechPieces(words);
  ASSERT_GE(pieces.size(), 2u);
  std::string joined;
  for (const SpeechPiece& piece : pieces) {
    EXPECT_LE(piece.text.size(), kMaxPieceBytes);
    EXPECT_FALSE(piece.sentenceEnd);
    joined += piece.text;
  }
  EXPECT_EQ(joined, words);
  EXPECT_EQ(pieces[0].text.back(), ' ');  // cut after a blank, not inside a word

  // No blank at all: the cut still never splits a character.
  std::string accents;
  while (accents.size() < kMaxPieceBytes + 10) accents += "\xC3\xA1";
  accents = "x" + accents;
  pieces = speechPieces(accents);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].text.size() % 2, 1u);
  EXPECT_EQ(pieces[0].text + pieces[1].text, accents);
}

// Every byte of text becomes 100 samples of the value 1000, so lengths in
// the capture count what was synthesized.
class FakeSynthesizer : public SpeechSynthesizer {
 public:
  // Records the last voice, rate and pitch set, and every text synthesized, in order.
  struct Log {
    std::string voice;
    int wordsPerMinute = 0, pitch = 0;
    std::vector<std::string> texts;
  };
  explicit FakeSynthesizer(Log& log) : log_(log) {}
  // English is listed first, so picking the Brazilian voice as voice 1 depends on portugueseFirst.
  std::vector<SynthVoice> voices() override {
    return {{"gmw/en", {"en-gb", "en"}}, {"roa/pt", {"pt-pt", "pt"}}, {"roa/pt-BR", {"pt-br"}}};
  }
  bool setVoice(const std::string& identifier) override {
    log_.voice = identifier;
    return true;
  }
  void setRate(int wordsPerMinute) override { log_.wordsPerMinute = wordsPerMinute; }
  void setPitch(int pitch) override { log_.pitch = pitch; }
  uint32_t sampleRate() const override { return 22050; }
  // Hands over all samples in a single call to take.
  bool synthesize(std::string_view utf8, bool, const SampleSink& take) override {
    log_.texts.emplace_back(utf8);
    std::vector<int16_t> samples(kSamplesPerByte * utf8.size(), 1000);
    take(samples.data(), samples.size());
    return true;
  }
  static constexpr size_t kSamplesPerByte = 100;

 private:
  Log& log_;
};

class SynthVoiceServerTest : public CaptureSpeechTest {
 protected:
  SynthVoiceServerTest() {
    startSpeech();
    // startSpeech runs first because the server keeps a reference to *speech.
    server = std::make_unique<SynthVoiceServer>(*speech, console, [this] { return std::make_unique<FakeSynthesizer>(log); });
  }
  ~SynthVoiceServerTest() override { server.reset(); }
  void waitWhileBusy() { CaptureSpeechTest::waitWhileBusy(*server); }

  FakeSynthesizer::Log log;
  std::unique_ptr<SynthVoiceServer> server;
};

// Voice 3 at rate -1 is 175 - 20 = 155 wpm, and pitch -10 clamps to 0. Voices 0 and 999 fall back
// to rate 0, which is 175 wpm, but pitch 2 still maps to 60, because only the rate is reset.
TEST_F(SynthVoiceServerTest, VoicesAreNumberedPortugueseFirstAndRateAndPitchMapped) {
  struct Case {
    int voice, rate, pitch;
    std::string chosen;
    int wordsPerMinute, espeakPitch;
  } cases[] = {{1, 5, 2, "roa/pt-BR", 275, 60},
               {2, 0, 0, "roa/pt", 175, 50},
               {3, -1, -10, "gmw/en", 155, 0},
               {0, 5, 2, "roa/pt-BR", 175, 60},
               {999, 5, 2, "roa/pt-BR", 175, 60}};
  for (const Case& c : cases) {
    // Each case reopens a closed server, so open must also work after close.
    ASSERT_TRUE(server->open(c.voice, c.rate, c.pitch, 5));
    EXPECT_EQ(log.voice, c.chosen) << c.voice;
    EXPECT_EQ(log.wordsPerMinute, c.wordsPerMinute) << c.voice;
    EXPECT_EQ(log.pitch, c.espeakPitch) << c.voice;
    server->close();
  }
}

TEST_F(SynthVoiceServerTest, WithoutTheLibraryOpenFails) {
  // A loader that yields nothing fails open, and busy is false because nothing is sounding.
  SynthVoiceServer missing(*speech, console, [] { return nullptr; });
  EXPECT_FALSE(missing.open(1, 0, 0, 5));
  EXPECT_FALSE(missing.busy());
}

TEST_F(SynthVoiceServerTest, SpeakQueuesAtOnceAndBusyFollowsPlayback) {
  ASSERT_TRUE(server->open(1, 0, 0, 5));
  server->speak("casa");
  EXPECT_GT(speech->wave().queuedBlocks(), 0);
  EXPECT_TRUE(server->busy());
  waitWhileBusy();
  EXPECT_FALSE(server->busy());
  // 4 bytes × 100 samples × 2 bytes each = 800 bytes.
  EXPECT_EQ(capturedBytes(), 4 * FakeSynthesizer::kSamplesPerByte * 2);
  // The capture takes the synthesizer's rate and is mono 16-bit, not the MIDI output's stereo.
  EXPECT_EQ(waveFormatOf(capturePath()), (WaveFormat{22050, 16, 1}));

  // An empty text is one space, as the platform's voices take it.
  server->speak("");
  waitWhileBusy();
  EXPECT_EQ(log.texts.back(), " ");
  // Windows-1252 reaches the synthesizer as UTF-8.
  server->speak("ol\xE1");
  waitWhileBusy();
  EXPECT_EQ(log.texts.back(), "ol\xC3\xA1");
}

TEST_F(SynthVoiceServerTest, ALongTextIsMadeSentenceBySentenceAsTheQueueEmpties) {
  ASSERT_TRUE(server->open(1, 0, 0, 5));
  std::string text;
  // Each repetition is 47 bytes ending in ". ", so speechPieces makes 40 pieces and the
  // synthesizer is called once per piece.
  for (int i = 0; i < 40; ++i) text += "Uma frase de tamanho medio para encher a fila. ";
  server->speak(text);
  size_t madeAtFirst = log.texts.size();
  EXPECT_LT(madeAtFirst, 40u);  // the queue holds a few sentences, not the text
  waitWhileBusy();
  EXPECT_EQ(log.texts.size(), 40u);
  EXPECT_EQ(capturedBytes(), text.size() * FakeSynthesizer::kSamplesPerByte * 2);
}

TEST_F(SynthVoiceServerTest, AKeyCutsAtOnceAndStaysInTheKeyBuffer) {
  ASSERT_TRUE(server->open(1, 0, 0, 5));
  std::string text;
  for (int i = 0; i < 40; ++i) text += "Uma frase de tamanho medio para encher a fila. ";
  server->speak(text);
  // Lets playback and pumping run for a while before the key arrives.
  console.delayMs(200);
  size_t before = capturedBytes();
  console.keys.push_back('x');
  console.delayMs(10);  // one turn of the event loop
  EXPECT_FALSE(server->busy());
  EXPECT_EQ(speech->wave().queuedBlocks(), 0);
  console.delayMs(1000);
  EXPECT_EQ(capturedBytes(), before);  // nothing queued after the key
  EXPECT_LT(before, text.size() * FakeSynthesizer::kSamplesPerByte * 2);
  // The key must still be waiting for whoever reads keys next, not be eaten by the cut.
  EXPECT_EQ(console.keys.size(), 1u);
}

TEST_F(SynthVoiceServerTest, StopDropsWhatIsLeftAndTheNextTextSpeaks) {
  ASSERT_TRUE(server->open(1, 0, 0, 5));
  std::string text;
  for (int i = 0; i < 40; ++i) text += "Uma frase de tamanho medio para encher a fila. ";
  server->speak(text);
  // Stopping straight after speak drops the pieces not yet made and what the wave output holds.
  server->stop();
  EXPECT_FALSE(server->busy());
  size_t before = capturedBytes();
  server->speak("casa");
  waitWhileBusy();
  // Exactly the 800 bytes of "casa" follow, so nothing of the dropped text leaked after stop.
  EXPECT_EQ(capturedBytes(), before + 4 * FakeSynthesizer::kSamplesPerByte * 2);
}

// A service that records what it is asked and answers with notices the
// test sends, as the real one does from its own thread.
class FakeService : public SpeechService {
 public:
  // Records each request; refuse makes say fail, and notices is drained by takeNotices.
  struct Log {
    std::string language, voice;
    bool listed = false;
    std::optional<int> rate, pitch;
    std::vector<std::string> said;
    int cancels = 0;
    bool refuse = false;
    std::vector<ServiceNotice> notices;
  };
  explicit FakeService(Log& log) : log_(log) {}
  std::vector<ServiceVoice> voices() override {
    log_.listed = true;
    // Languages come in mixed case ("pt-BR"), so ranking them depends on open lowering them first:
    // Brazil, then Portugal, then Afrikaans.
    return {{"Afrikaans", "af", "none"}, {"Portuguese (Portugal)", "pt", "none"}, {"Portuguese (Brazil)", "pt-BR", "none"}};
  }
  bool setLanguage(const std::string& language) override {
    log_.language = language;
    return true;
  }
  bool setVoice(const std::string& name) override {
    log_.voice = name;
    return true;
  }
  bool setRate(int rate) override {
    log_.rate = rate;
    return true;
  }
  bool setPitch(int pitch) override {
    log_.pitch = pitch;
    return true;
  }
  // Message ids are the 1-based count of texts said, matching the ids the notices use below.
  std::optional<size_t> say(std::string_view utf8) override {
    if (log_.refuse) return std::nullopt;
    log_.said.emplace_back(utf8);
    return log_.said.size();
  }
  void cancel() override { ++log_.cancels; }
  std::vector<ServiceNotice> takeNotices() override {
    std::vector<ServiceNotice> taken;
    taken.swap(log_.notices);
    return taken;
  }

 private:
  Log& log_;
};

class ServiceVoiceServerTest : public ::testing::Test {
 protected:
  FakeService::Log log;
  // The connector captures the fixture's log, so each case can reset it with log = {}.
  ServiceVoiceServer server{[this] { return std::make_unique<FakeService>(log); }};
};

TEST_F(ServiceVoiceServerTest, OpenChoosesTheVoiceAndSetsOnlyRatesAndPitchesThatAreNotZero) {
  struct Case {
    int voice, rate, pitch;
    std::string chosen;  // empty: the service's Brazilian voice, by language
    std::optional<int> setRate, setPitch;
    bool listed;
  } cases[] = {{1, 150, -30, "", 100, -30, false},  // the service's scale ends at 100
               {2, 40, 0, "Portuguese (Portugal)", 40, std::nullopt, true},
               {3, 0, 5, "Afrikaans", std::nullopt, 5, true},
               {999, 40, 0, "", std::nullopt, std::nullopt, true},  // out of range: voice 1, rate 0
               {0, 40, 0, "", std::nullopt, std::nullopt, false}};
  for (const Case& c : cases) {
    log = {};
    ASSERT_TRUE(server.open(c.voice, c.rate, c.pitch, 4));
    EXPECT_EQ(log.language, "pt-BR") << c.voice;
    EXPECT_EQ(log.voice, c.chosen) << c.voice;
    EXPECT_EQ(log.rate, c.setRate) << c.voice;
    EXPECT_EQ(log.pitch, c.setPitch) << c.voice;
    EXPECT_EQ(log.listed, c.listed) << c.voice;
    server.close();
  }

  ServiceVoiceServer none([] { return nullptr; });
  EXPECT_FALSE(none.open(1, 0, 0, 4));
}

TEST_F(ServiceVoiceServerTest, TextsAreTrimmedAndALoneDigitGetsAFullStop) {
  ASSERT_TRUE(server.open(1, 0, 0, 4));
  // Blank and empty texts send nothing; "77" is not a lone digit; \xE1 reaches the service as
  // UTF-8.
  for (std::string_view text : {"  Ol\xE1  ", "7", " 7 ", "   ", "", "77"}) server.speak(text);
  EXPECT_EQ(log.said, (std::vector<std::string>{"Ol\xC3\xA1", "7.", "7.", "77"}));
}

TEST_F(ServiceVoiceServerTest, BusyUntilEveryMessageEndsOrIsCancelled) {
  ASSERT_TRUE(server.open(1, 0, 0, 4));
  EXPECT_FALSE(server.busy());
  server.speak("um");
  server.speak("dois");
  EXPECT_TRUE(server.busy());
  // Message 1 ended and is dropped; message 2 has only begun, so the server is still busy.
  log.notices = {{1, ServiceNotice::kBegin}, {1, ServiceNotice::kEnd}, {2, ServiceNotice::kBegin}};
  EXPECT_TRUE(server.busy());
  log.notices = {{2, ServiceNotice::kCancel}};
  EXPECT_FALSE(server.busy());

  server.speak("tres");
  EXPECT_TRUE(server.busy());
  server.stop();
  EXPECT_EQ(log.cancels, 1);
  EXPECT_FALSE(server.busy());
  // Erasing an id that is already gone is harmless.
  log.notices = {{3, ServiceNotice::kCancel}};  // the late notice changes nothing
  EXPECT_FALSE(server.busy());

  // A refused text stops the service rather than waiting for a notice that never comes.
  log.refuse = true;
  // say fails, so the server cancels, which makes the second cancel.
  server.speak("quatro");
  EXPECT_FALSE(server.busy());
  EXPECT_EQ(log.cancels, 2);
}

}  // namespace
}  // namespace tamiral
