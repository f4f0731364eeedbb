#include "speech/platform_voices.h"

#include <algorithm>

#include "console/talking_console.h"
#include "speech/marila_voice_server.h"
#include "speech/sapi_voice_server.h"
#include "speech/settings.h"
#include "speech/speech.h"
#include "speech/wave_playback.h"
#include "text/cp1252.h"
#include "text/text.h"

namespace tamiral {

namespace {

constexpr int kLanguageBrazilian = 0;
constexpr int kLanguagePortuguese = 1;
constexpr int kLanguageOther = 2;
constexpr int kCloseWaitMs = 10;
constexpr int kServiceLimit = 100;

int languageRank(const std::string& language) {
  if (language == "pt-br") return kLanguageBrazilian;
  if (language == "pt" || language.starts_with("pt-")) return kLanguagePortuguese;
  return kLanguageOther;
}

int voiceRank(const std::vector<std::string>& languages) {
  int rank = kLanguageOther;
  for (const std::string& language : languages) rank = std::min(rank, languageRank(language));
  return rank;
}

std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool endsSentence(std::string_view text, size_t at) {
  char c = text[at];
  if (c == '\n') return true;
  bool blankFollows = at + 1 < text.size() && isBlank(text[at + 1]);
  return (c == '.' || c == '!' || c == '?') && blankFollows;
}

}  // namespace

std::vector<size_t> portugueseFirst(const std::vector<std::vector<std::string>>& voiceLanguages) {
  std::vector<size_t> order(voiceLanguages.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return voiceRank(voiceLanguages[a]) < voiceRank(voiceLanguages[b]);
  });
  return order;
}

VoiceChoice chooseVoice(int voice, int rate, size_t count) {
  if (voice < 1 || static_cast<size_t>(voice) > count) return {0, 0};
  return {static_cast<size_t>(voice - 1), rate};
}

// In 64 bits: long is 32 bits on Windows, where 20 * rate would overflow.
int espeakWordsPerMinute(int rate) { return static_cast<int>(std::clamp<int64_t>(175 + 20 * int64_t{rate}, 80, 450)); }

int espeakPitch(int pitch) { return static_cast<int>(std::clamp<int64_t>(50 + 5 * int64_t{pitch}, 0, 100)); }

std::vector<SpeechPiece> speechPieces(std::string_view utf8) {
  std::vector<SpeechPiece> pieces;
  size_t start = 0;
  for (size_t at = 0; at < utf8.size(); ++at) {
    size_t length = at + 1 - start;
    if (endsSentence(utf8, at)) {
      // The blanks after a sentence go with it.
      while (at + 1 < utf8.size() && isBlank(utf8[at + 1])) ++at;
      pieces.push_back({std::string(utf8.substr(start, at + 1 - start)), true});
      start = at + 1;
    } else if (length >= kMaxPieceBytes) {
      std::string_view piece = utf8.substr(start, length);
      size_t blank = piece.find_last_of(" \t");
      if (blank != std::string_view::npos && blank > 0) length = blank + 1;
      // Never inside a character.
      while (length > 1 && (static_cast<unsigned char>(utf8[start + length]) & 0xC0) == 0x80) --length;
      pieces.push_back({std::string(utf8.substr(start, length)), false});
      start += length;
      at = start - 1;
    }
  }
  if (start < utf8.size()) pieces.push_back({std::string(utf8.substr(start)), false});
  // The text's end needs no pause of its own: the next text may follow at once.
  if (!pieces.empty()) pieces.back().sentenceEnd = false;
  return pieces;
}

SynthVoiceServer::~SynthVoiceServer() {
  if (synth_) speech_.removeBackgroundSound(*this);
}

bool SynthVoiceServer::open(int voice, int rate, int pitch, int) {
  synth_ = load_();
  if (!synth_) return false;
  std::vector<SynthVoice> voices = synth_->voices();
  std::vector<std::vector<std::string>> languages;
  for (const SynthVoice& v : voices) languages.push_back(v.languages);
  std::vector<size_t> order = portugueseFirst(languages);
  if (order.empty()) {
    synth_.reset();
    return false;
  }
  VoiceChoice choice = chooseVoice(voice, rate, order.size());
  voiceIdentifier_ = voices[order[choice.index]].identifier;
  wordsPerMinute_ = espeakWordsPerMinute(choice.rate);
  // As with the platform's own voices, a voice or rate that will not take
  // is no reason to fail.
  synth_->setVoice(voiceIdentifier_);
  synth_->setRate(wordsPerMinute_);
  synth_->setPitch(espeakPitch(pitch));
  speech_.addBackgroundSound(*this);
  return true;
}

void SynthVoiceServer::speak(std::string_view text) {
  if (!synth_) return;
  std::string utf8 = cp1252ToUtf8(text.empty() ? std::string_view(" ") : text);
  for (SpeechPiece& piece : speechPieces(utf8)) pieces_.push_back(std::move(piece));
  pump(0);
}

bool SynthVoiceServer::busy() { return sounding() || speech_.wave().busy(); }

void SynthVoiceServer::stop() {
  dropEverything();
  speech_.wave().stop();
}

void SynthVoiceServer::close() {
  while (busy()) console_.delayMs(kCloseWaitMs);
  if (synth_) speech_.removeBackgroundSound(*this);
  synth_.reset();
}

// Reached again from inside the wave output's own waits; the outer turn is
// still feeding.
void SynthVoiceServer::pump(int) {
  if (pumping_ || !sounding()) return;
  pumping_ = true;
  if (console_.keyPressed())
    stop();
  else
    feed();
  pumping_ = false;
}

// Tops the wave queue up, making the next piece's samples when the last
// ones are all queued.
void SynthVoiceServer::feed() {
  while (speech_.wave().queuedBlocks() < WavePlayback::kQueueLimit && sounding()) {
    if (sent_ >= pending_.size()) {
      synthesizeNextPiece();
      continue;
    }
    queueNextBlock();
    if (console_.keyPressed()) return stop();
  }
}

void SynthVoiceServer::queueNextBlock() {
  size_t length = std::min(WavePlayback::kBlockSize, pending_.size() - sent_);
  speech_.wave().playSamples(pending_.substr(sent_, length), synth_->sampleRate(), 1, 16);
  sent_ += length;
}

// When nothing is playing, the first block goes out while the rest of the
// piece is still being made, so speech starts sooner.
void SynthVoiceServer::synthesizeNextPiece() {
  pending_.clear();
  sent_ = 0;
  SpeechPiece piece = std::move(pieces_.front());
  pieces_.pop_front();
  synth_->synthesize(piece.text, piece.sentenceEnd, [this](const int16_t* samples, size_t count) {
    pending_.append(reinterpret_cast<const char*>(samples), count * sizeof(int16_t));
    if (speech_.wave().queuedBlocks() == 0 && pending_.size() - sent_ >= WavePlayback::kBlockSize) queueNextBlock();
    return true;
  });
}

void SynthVoiceServer::dropEverything() {
  pieces_.clear();
  pending_.clear();
  sent_ = 0;
}

// Voice 1 is the service's own Brazilian voice, chosen by language: the
// numbered list is asked for only for a higher number, as listing takes
// seconds with modules that list every variant of every voice.
bool ServiceVoiceServer::open(int voice, int rate, int pitch, int) {
  service_ = connect_();
  if (!service_) return false;
  service_->setLanguage("pt-BR");
  if (voice > 1) {
    std::vector<ServiceVoice> voices = service_->voices();
    std::vector<std::vector<std::string>> languages;
    for (const ServiceVoice& v : voices) languages.push_back({lowerAscii(v.language)});
    std::vector<size_t> order = portugueseFirst(languages);
    VoiceChoice choice = chooseVoice(voice, rate, order.size());
    // A module that lists no voices still speaks with its default one.
    if (!order.empty() && choice.index > 0) {
      voiceName_ = voices[order[choice.index]].name;
      service_->setVoice(voiceName_);
    }
    rate = choice.rate;
  } else if (voice < 1) {
    rate = 0;
  }
  if (rate != 0) service_->setRate(std::clamp(rate, -kServiceLimit, kServiceLimit));
  if (pitch != 0) service_->setPitch(std::clamp(pitch, -kServiceLimit, kServiceLimit));
  return true;
}

// A lone digit gets a full stop, which engines otherwise tend to swallow or
// read as a list number.
void ServiceVoiceServer::speak(std::string_view text) {
  if (!service_) return;
  std::string trimmed(trimBlanks(text));
  if (trimmed.empty()) return;
  if (trimmed.size() == 1 && isDigit(trimmed[0])) trimmed += '.';
  std::optional<size_t> message = service_->say(cp1252ToUtf8(trimmed));
  if (message)
    unfinished_.insert(*message);
  else
    stop();
}

bool ServiceVoiceServer::busy() {
  if (!service_) return false;
  for (const ServiceNotice& notice : service_->takeNotices()) {
    if (notice.kind != ServiceNotice::kBegin) unfinished_.erase(notice.message);
  }
  return !unfinished_.empty();
}

void ServiceVoiceServer::stop() {
  if (service_) service_->cancel();
  unfinished_.clear();
}

void ServiceVoiceServer::close() {
  service_.reset();
  unfinished_.clear();
}

std::unique_ptr<VoiceServer> createPlatformVoiceServer(VoiceServerKind kind, Speech& speech, TalkingConsole& console) {
  switch (kind) {
    case VoiceServerKind::PortugueseTts: {
      Settings& settings = speech.settings();
      FileSystem& fs = speech.fileSystem();
      return std::make_unique<MarilaVoiceServer>(speech, console, settings, fs, [&settings, &fs] {
        return bindPhonemeLibrary(phonemeLibraryCandidates(settings, fs));
      });
    }
    case VoiceServerKind::Sapi4:
      return std::make_unique<ServiceVoiceServer>([&console] { return connectSpeechService("", console.eventLoop()); });
    case VoiceServerKind::Sapi5:
    case VoiceServerKind::Sapi54:
      if (platformHasSapi()) return std::make_unique<SapiVoiceServer>(console, connectSapiVoice);
      break;
  }
  return std::make_unique<SynthVoiceServer>(speech, console, loadSpeechSynthesizer);
}

}  // namespace tamiral
