// Voice server type 3: the Portuguese engine's text side makes MBROLA lines,
// the phoneme library (ours, or a system MBROLA library) makes 16-bit
// samples at 16000 Hz, and the samples are queued on the speech's wave
// output in chunks of up to 64000 bytes while later lines are still being
// made. Speaking returns once the last chunk is queued; playback goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/phoneme_library.h"
#include "speech/speech_settings.h"
#include "tts/marila_engine.h"

namespace tamiral {

class FileSystem;
class Settings;
class Speech;
class TalkingConsole;

// The canonical 44-byte header of 16-bit mono PCM at `rate`.
std::string pcm16WaveHeader(size_t dataLength, uint32_t rate);

// Where the phoneme library is looked for (OS paths): [MARILATTS]
// "BIBLIOTECA" when set (a system MBROLA library), else ours beside the
// program, in <prefix>/lib/tamiral for an installed program, and in
// c:\ondrel and c:\ondrel\marilatts.
std::vector<std::string> phonemeLibraryCandidates(const Settings& settings, FileSystem& fs);

// The voice database's path (OS path): [MARILATTS] "MBROLA_DB" (default
// "br4"); with a system library named, /usr/share/mbrola/<name>/<name>
// when it exists (where Debian's MBROLA voices live); else
// c:\ondrel\marilatts\br4.
std::string voiceDatabasePath(const Settings& settings, FileSystem& fs);

class MarilaVoiceServer : public VoiceServer {
 public:
  using Binder = std::function<std::unique_ptr<PhonemeLibrary>()>;
  static constexpr size_t kChunkBytes = 64000;
  static constexpr size_t kShortestChunk = 256;
  static constexpr uint32_t kRate = 16000;

  MarilaVoiceServer(Speech& speech, TalkingConsole& console, Settings& settings, FileSystem& fs, Binder bind);
  ~MarilaVoiceServer() override;

  // Binds the library, opens the database, loads the five rule files; the
  // pitch and duration factors come from "TOM" and "VELOCIDADE".
  bool open(int voice, int rate, int pitch, int type) override;
  void speak(std::string_view text) override;
  bool busy() override;
  void stop() override;
  void close() override;

  // Whether the last text went through without an engine failure.
  bool lastSpeakSucceeded() const { return succeeded_; }
  double pitchFactor() const { return pitchFactor_; }
  double durationFactor() const { return durationFactor_; }
  const MarilaEngine& engine() const { return engine_; }

 private:
  bool rebind();
  int readInto(std::string& chunk);
  void playChunk(std::string& chunk);

  Speech& speech_;
  TalkingConsole& console_;
  Settings& settings_;
  FileSystem& fs_;
  Binder bind_;
  std::unique_ptr<PhonemeLibrary> library_;
  std::string databasePath_;
  MarilaEngine engine_;
  double pitchFactor_ = 1.0, durationFactor_ = 1.0;
  bool succeeded_ = true;
  std::vector<int16_t> readBuffer_;
};

}  // namespace tamiral
