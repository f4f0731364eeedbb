// A speech synthesizer library that renders text into memory, so what it
// says plays on our own wave output: a key cuts it at once, and capture and
// timing are those of every other sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tamiral {

struct SynthVoice {
  std::string identifier;              // what setVoice takes
  std::vector<std::string> languages;  // lower case ("pt-br"), most preferred first
};

class SpeechSynthesizer {
 public:
  // Takes each piece of 16-bit mono samples as it is made; false stops the
  // synthesis.
  using SampleSink = std::function<bool(const int16_t* samples, size_t count)>;

  virtual ~SpeechSynthesizer() = default;
  virtual std::vector<SynthVoice> voices() = 0;
  virtual bool setVoice(const std::string& identifier) = 0;
  virtual void setRate(int wordsPerMinute) = 0;
  virtual void setPitch(int pitch) = 0;  // 0..100
  virtual uint32_t sampleRate() const = 0;
  // Renders UTF-8 text. endPause keeps the pause after its last sentence.
  // False when the text could not be synthesized.
  virtual bool synthesize(std::string_view utf8, bool endPause, const SampleSink& take) = 0;
};

// espeak-ng's library, ready to speak; null when the build has no espeak-ng
// or it cannot start (no voice data). The library's state is process-wide:
// use one at a time, and set the voice, rate and pitch after loading.
std::unique_ptr<SpeechSynthesizer> loadSpeechSynthesizer();

}  // namespace tamiral
