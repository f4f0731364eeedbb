// The platform's voices as voice servers. On Linux, types 5, 54 and every
// unlisted type are espeak-ng, rendering into our own wave output; type 4 is
// the desktop's speech service (speech-dispatcher), which plays on its own.
// On Windows types 5 and 54 are SAPI voices (speech/sapi_voice_server.h).
// The two Linux ones follow the same rules: a voice number below 1 or above
// the count selects voice 1 and rate 0, the Portuguese voices are numbered
// first, and a server that cannot open leaves speech with the built-in voice.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/speech_service.h"
#include "platform/speech_synthesizer.h"
#include "speech/background_sound.h"
#include "speech/speech_settings.h"

namespace tamiral {

class Speech;
class TalkingConsole;

// The order in which voices are numbered, as indexes into the list: those
// speaking Brazilian Portuguese ("pt-br"), then other Portuguese ("pt",
// "pt-pt"), then the rest as listed. Each voice has its languages in lower
// case.
std::vector<size_t> portugueseFirst(const std::vector<std::vector<std::string>>& voiceLanguages);

struct VoiceChoice {
  size_t index;  // 0-based, into the numbered order
  int rate;
};
// A voice number outside 1..count selects voice 1 and rate 0.
VoiceChoice chooseVoice(int voice, int rate, size_t count);

// "VELOCIDADE" and "TOM" on espeak-ng's scales, linear and clamped: rate r
// is 175 + 20·r words per minute within 80..450 (0 is espeak-ng's default
// speed); pitch p is 50 + 5·p within 0..100 (0 is its default pitch).
int espeakWordsPerMinute(int rate);
int espeakPitch(int pitch);

// A UTF-8 text cut where sentences end (".", "!" or "?" before a
// blank, or a line end), and anywhere longer than kMaxPieceBytes at its
// last blank, so a long text starts sounding after its first sentence is
// made rather than after all of it.
struct SpeechPiece {
  std::string text;
  bool sentenceEnd;  // keeps the pause after it
};
inline constexpr size_t kMaxPieceBytes = 600;
std::vector<SpeechPiece> speechPieces(std::string_view utf8);

// espeak-ng (or any synthesizer into memory) playing on the speech's wave
// output: speak returns after the first blocks are queued, the event loop
// keeps the queue fed, a key press cuts it, and busy follows our playback.
class SynthVoiceServer : public VoiceServer, public BackgroundSound {
 public:
  using Loader = std::function<std::unique_ptr<SpeechSynthesizer>()>;
  SynthVoiceServer(Speech& speech, TalkingConsole& console, Loader load)
      : speech_(speech), console_(console), load_(std::move(load)) {}
  ~SynthVoiceServer() override;

  bool open(int voice, int rate, int pitch, int type) override;
  void speak(std::string_view text) override;
  bool busy() override;
  void stop() override;
  void close() override;

  void pump(int milliseconds) override;
  bool sounding() const override { return !pieces_.empty() || sent_ < pending_.size(); }

  // The voice chosen at open (for tests and the benchmark).
  const std::string& voiceIdentifier() const { return voiceIdentifier_; }
  int wordsPerMinute() const { return wordsPerMinute_; }

 private:
  void feed();
  void queueNextBlock();
  void synthesizeNextPiece();
  void dropEverything();

  Speech& speech_;
  TalkingConsole& console_;
  Loader load_;
  std::unique_ptr<SpeechSynthesizer> synth_;
  std::string voiceIdentifier_;
  int wordsPerMinute_ = 0;
  std::deque<SpeechPiece> pieces_;
  std::string pending_;  // 16-bit samples made and not yet queued from sent_
  size_t sent_ = 0;
  bool pumping_ = false;
};

// The desktop's speech service: busy while a message we sent has neither
// ended nor been cancelled; stop cancels everything of ours.
class ServiceVoiceServer : public VoiceServer {
 public:
  using Connector = std::function<std::unique_ptr<SpeechService>()>;
  explicit ServiceVoiceServer(Connector connect) : connect_(std::move(connect)) {}

  bool open(int voice, int rate, int pitch, int type) override;
  void speak(std::string_view text) override;
  bool busy() override;
  void stop() override;
  void close() override;

  const std::string& voiceName() const { return voiceName_; }

 private:
  Connector connect_;
  std::unique_ptr<SpeechService> service_;
  std::string voiceName_;
  std::set<size_t> unfinished_;
};

// The server for a kind: the platform's voices, or (type 3) the Portuguese
// engine with the phoneme library.
std::unique_ptr<VoiceServer> createPlatformVoiceServer(VoiceServerKind kind, Speech& speech, TalkingConsole& console);

}  // namespace tamiral
