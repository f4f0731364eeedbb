// espeak-ng's library rendering into memory (synchronous output, no audio
// of its own). Built only where its headers were found.
#include "platform/speech_synthesizer.h"

#if TAMIRAL_HAVE_ESPEAK_NG

#include <espeak-ng/speak_lib.h>

#include <cctype>
#include <cstring>

namespace tamiral {

namespace {

constexpr int kBufferMs = 100;

// The synthesis being filled arrives as each event's user data, so the
// library's one callback needs no global.
struct Rendering {
  const SpeechSynthesizer::SampleSink* take = nullptr;
  bool stopped = false;
};

int takeSamples(short* samples, int count, espeak_EVENT* events) {
  auto* rendering = static_cast<Rendering*>(events ? events->user_data : nullptr);
  if (!rendering || rendering->stopped) return 1;
  if (samples && count > 0 && !(*rendering->take)(samples, static_cast<size_t>(count))) rendering->stopped = true;
  return rendering->stopped ? 1 : 0;
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The languages field is a list of (priority byte, zero-terminated name),
// ended by a zero byte.
std::vector<std::string> languagesOf(const espeak_VOICE& voice) {
  std::vector<std::string> languages;
  for (const char* at = voice.languages; at && *at;) {
    const char* name = at + 1;
    languages.push_back(lowerCase(name));
    at = name + std::strlen(name) + 1;
  }
  return languages;
}

class EspeakSynthesizer : public SpeechSynthesizer {
 public:
  explicit EspeakSynthesizer(int rate) : rate_(static_cast<uint32_t>(rate)) {}

  std::vector<SynthVoice> voices() override {
    std::vector<SynthVoice> list;
    for (const espeak_VOICE** voice = espeak_ListVoices(nullptr); voice && *voice; ++voice) {
      if (!(*voice)->identifier) continue;
      list.push_back({(*voice)->identifier, languagesOf(**voice)});
    }
    return list;
  }
  bool setVoice(const std::string& identifier) override {
    return espeak_SetVoiceByName(identifier.c_str()) == EE_OK;
  }
  void setRate(int wordsPerMinute) override { espeak_SetParameter(espeakRATE, wordsPerMinute, 0); }
  void setPitch(int pitch) override { espeak_SetParameter(espeakPITCH, pitch, 0); }
  uint32_t sampleRate() const override { return rate_; }

  bool synthesize(std::string_view utf8, bool endPause, const SampleSink& take) override {
    std::string text(utf8);
    Rendering rendering{&take};
    unsigned flags = espeakCHARS_UTF8 | (endPause ? espeakENDPAUSE : 0);
    espeak_ERROR result =
        espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, flags, nullptr, &rendering);
    return result == EE_OK;
  }

 private:
  uint32_t rate_;
};

}  // namespace

// The library is started once and stays for the process: its state is
// process-wide anyway, and ending it and starting it again hangs espeak-ng
// 1.51 in espeak_Terminate.
std::unique_ptr<SpeechSynthesizer> loadSpeechSynthesizer() {
  static const int rate = [] {
    int started = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, kBufferMs, nullptr, 0);
    if (started > 0) espeak_SetSynthCallback(takeSamples);
    return started;
  }();
  if (rate <= 0) return nullptr;
  return std::make_unique<EspeakSynthesizer>(rate);
}

}  // namespace tamiral

#else

namespace tamiral {

std::unique_ptr<SpeechSynthesizer> loadSpeechSynthesizer() { return nullptr; }

}  // namespace tamiral

#endif
