#include "speech/marila_voice_server.h"

#include <algorithm>

#include "console/talking_console.h"
#include "platform/file_system.h"
#include "speech/settings.h"
#include "speech/speech.h"
#include "speech/wave_playback.h"

namespace tamiral {

namespace {

constexpr int kCloseWaitMs = 500;
constexpr int kOpenWaitMs = 50;
constexpr double kLeastFactor = 0.1;
// -63 asks the engine to say unknown phonemes as silence rather than fail.
constexpr int kNoErrorWhileSpeaking = -63;
// A read never gives more than one chunk holds.
constexpr int kReadSamples = MarilaVoiceServer::kChunkBytes / 2;

void put(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

std::string pcm16WaveHeader(size_t dataLength, uint32_t rate) {
  std::string header = "RIFF";
  put(header, static_cast<uint32_t>(dataLength + 36), 4);
  header += "WAVEfmt ";
  put(header, 16, 4);
  put(header, 1, 2);         // PCM
  put(header, 1, 2);         // one channel
  put(header, rate, 4);
  put(header, rate * 2, 4);  // bytes per second
  put(header, 2, 2);         // block align
  put(header, 16, 2);
  header += "data";
  put(header, static_cast<uint32_t>(dataLength), 4);
  return header;
}

std::vector<std::string> phonemeLibraryCandidates(const Settings& settings, FileSystem& fs) {
  std::string named = settings.read("MARILATTS", "BIBLIOTECA");
  if (!named.empty()) return {fs.nativePath(named)};
  std::string program = settings.programFolder();
  return {program + "/" + kOurPhonemeLibrary, folderOf(program) + "/lib/tamiral/" + kOurPhonemeLibrary,
          fs.nativePath(std::string("c:\\ondrel\\") + kOurPhonemeLibrary),
          fs.nativePath(std::string("c:\\ondrel\\marilatts\\") + kOurPhonemeLibrary)};
}

std::string voiceDatabasePath(const Settings& settings, FileSystem& fs) {
  std::string name = settings.read("MARILATTS", "MBROLA_DB");
  if (name.empty()) name = "br4";
  // Only a system MBROLA library reads a system MBROLA voice.
  std::string system = "/usr/share/mbrola/" + name + "/" + name;
  if (!settings.read("MARILATTS", "BIBLIOTECA").empty() && fs.isFile(system)) return system;
  return fs.nativePath("c:\\ondrel\\marilatts\\br4");
}

MarilaVoiceServer::MarilaVoiceServer(Speech& speech, TalkingConsole& console, Settings& settings, FileSystem& fs,
                                     Binder bind)
    : speech_(speech), console_(console), settings_(settings), fs_(fs), bind_(std::move(bind)) {}

MarilaVoiceServer::~MarilaVoiceServer() {
  if (library_) library_->close();
}

bool MarilaVoiceServer::open(int, int rate, int pitch, int) {
  library_ = bind_();
  if (!library_) return false;
  databasePath_ = voiceDatabasePath(settings_, fs_);
  if (library_->init(databasePath_) < 0) {
    library_.reset();
    return false;
  }
  bool loaded = engine_.load(fs_, marilaFiles(settings_));
  showLoadMessages(engine_, console_);
  if (!loaded) {
    library_->close();
    library_.reset();
    return false;
  }
  library_->setNoError(0);
  // A rate or pitch far enough out would make the factors 0 or negative,
  // and every phoneme silent or flat: they stop at a tenth.
  PortugueseTtsFactors factors = portugueseTtsFactors(pitch, rate);
  pitchFactor_ = std::max(factors.pitch, kLeastFactor);
  durationFactor_ = std::max(factors.duration, kLeastFactor);
  while (busy()) console_.delayMs(kOpenWaitMs);
  return true;
}

// After a failed write or read the library starts again from nothing, and
// the text goes on with its next line. It goes on as it began: without the
// no-error flag, the next unknown phoneme would start the library again
// and lose what it had made.
bool MarilaVoiceServer::rebind() {
  succeeded_ = false;
  if (library_) library_->close();
  library_.reset();
  library_ = bind_();
  if (library_ && library_->init(databasePath_) < 0) library_.reset();
  if (library_) library_->setNoError(kNoErrorWhileSpeaking);
  return library_ != nullptr;
}

// Everything the library has ready goes into the chunk; a chunk that would
// pass kChunkBytes is played first. Returns what the last read gave.
int MarilaVoiceServer::readInto(std::string& chunk) {
  readBuffer_.resize(kReadSamples);
  for (;;) {
    if (!library_) return 0;
    int count = library_->read(readBuffer_.data(), kReadSamples);
    if (count < 0) {
      rebind();
      return count;
    }
    if (count == 0) return 0;
    size_t bytes = 2 * static_cast<size_t>(std::min(count, kReadSamples));
    if (chunk.size() + bytes >= kChunkBytes) playChunk(chunk);
    chunk.append(reinterpret_cast<const char*>(readBuffer_.data()), bytes);
  }
}

void MarilaVoiceServer::playChunk(std::string& chunk) {
  if (chunk.empty()) return;
  if (chunk.size() < kShortestChunk) chunk.resize(kShortestChunk, '\0');
  speech_.wave().playWaveImage(pcm16WaveHeader(chunk.size(), kRate) + chunk);
  chunk.clear();
}

void MarilaVoiceServer::speak(std::string_view text) {
  succeeded_ = true;
  if (!library_ && !rebind()) return;
  Lines lines = engine_.mbrolaLines(text, pitchFactor_, durationFactor_);
  if (lines.empty()) return;
  // The engine's sound is queued as it was made: no rapid playback, no
  // dropped periods, whatever the speed profile says.
  WavePlayback& wave = speech_.wave();
  bool rapid = wave.rapidPlayback, dropping = wave.periodDropping;
  wave.rapidPlayback = wave.periodDropping = false;
  library_->reset();
  library_->setNoError(kNoErrorWhileSpeaking);
  std::string chunk;
  for (size_t i = 0; i < lines.size(); ++i) {
    bool last = i + 1 == lines.size();
    if (lines[i].empty() && !last) continue;
    if (library_ && library_->write(lines[i] + "\r\n") < 0) rebind();
    if (last && library_) library_->flush();
    readInto(chunk);
    // A key cuts the rest of the text, not only what is playing.
    if (console_.keyPressed()) {
      chunk.clear();
      stop();
      break;
    }
  }
  playChunk(chunk);
  wave.rapidPlayback = rapid;
  wave.periodDropping = dropping;
}

bool MarilaVoiceServer::busy() { return speech_.wave().busy(); }

void MarilaVoiceServer::stop() { speech_.wave().stop(); }

void MarilaVoiceServer::close() {
  while (busy()) console_.delayMs(kCloseWaitMs);
  stop();
  engine_ = MarilaEngine();
  if (library_) library_->close();
  library_.reset();
}

}  // namespace tamiral
