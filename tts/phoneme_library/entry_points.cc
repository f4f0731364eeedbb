// libtamiral_phonemes.so: our phoneme engine behind the C entry points of
// the MBROLA interface, so the Portuguese engine binds it exactly as it
// would bind a system MBROLA library. As in any such library, its state is
// the library's own: one engine per loaded copy.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tts/phoneme_engine.h"

namespace {

// Holds all of the library's state. The engine keeps a reference to voice, and voice is declared
// first, so it is destroyed after the engine. The noError and volume settings live here too, so
// values set before init_MBR reach each engine made later.
struct Loaded {
  tamiral::VoiceDatabase voice;
  std::unique_ptr<tamiral::PhonemeEngine> engine;
  std::string path;
  int lastError = 0;
  std::string lastErrorText;
  int noError = 0;
  float volume = 1.0f;
};

// A function-local static, built on the first call, so each loaded copy of the library has exactly
// one.
Loaded& loaded() {
  static Loaded state;
  return state;
}

// Copies at most capacity - 1 bytes and always ends them with a NUL. For example, "abcdefg" with
// capacity 5 gives "abcd" and returns 4. A null buffer or a capacity of zero or less writes
// nothing and returns 0.
int copyText(const std::string& text, char* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  int n = std::min(static_cast<int>(text.size()), capacity - 1);
  std::memcpy(buffer, text.data(), static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

// Records the code and text that lastError_MBR and lastErrorStr_MBR report, and returns the code
// so a caller can return it at once.
int failure(int code, std::string text) {
  loaded().lastError = code;
  loaded().lastErrorText = std::move(text);
  return code;
}

// These sit below the engine's own codes (-1 and -2), so the two sets never collide.
constexpr int kNotInitialised = -3, kDatabaseError = -4, kUnknownType = -5;

// Filled by init_Phone and appendf0_Phone. The caller owns it and frees it with close_Phone.
struct PhoneRecord {
  std::string name;
  float length = 0;
  std::vector<std::pair<float, float>> points;
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int init_MBR(char* databasePath) {
  Loaded& s = loaded();
  // The old engine refers to s.voice, which load is about to replace, so the engine must go first.
  // If loading then fails, no engine remains and every call that needs one returns
  // kNotInitialised.
  s.engine.reset();
  std::ifstream file(databasePath ? databasePath : "", std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  std::string error;
  // !file catches a path that did not open, including the empty path used for null; load then
  // gives its own reason for damaged bytes.
  if (!file || !s.voice.load(bytes.str(), error))
    return failure(kDatabaseError, std::string("cannot open the database ") + (databasePath ? databasePath : "") +
                                       (error.empty() ? "" : ": " + error));
  s.engine = std::make_unique<tamiral::PhonemeEngine>(s.voice);
  // Applies the settings recorded before this init.
  s.engine->setNoError(s.noError);
  s.engine->setVolumeRatio(s.volume);
  s.path = databasePath;
  return 0;
}

__attribute__((visibility("default"))) int init_rename_MBR(char* databasePath, char*, char*) {
  return init_MBR(databasePath);
}

__attribute__((visibility("default"))) int write_MBR(char* lines) {
  Loaded& s = loaded();
  if (!s.engine) return failure(kNotInitialised, "not initialised");
  int result = s.engine->write(lines ? lines : "");
  // Copies the engine's negative code and text into the library's record; a result of 0 leaves any
  // earlier error in place.
  if (result < 0) failure(result, s.engine->lastErrorText());
  return result;
}

__attribute__((visibility("default"))) int flush_MBR() {
  if (!loaded().engine) return failure(kNotInitialised, "not initialised");
  loaded().engine->flush();
  return 0;
}

__attribute__((visibility("default"))) int read_MBR(short* samples, int wanted) {
  if (!loaded().engine) return failure(kNotInitialised, "not initialised");
  return loaded().engine->read(samples, wanted);
}

// Type 0 is 16-bit linear, the only form this engine gives.
__attribute__((visibility("default"))) int readtype_MBR(void* samples, int wanted, int type) {
  // Any other type fails without reading, so the ready samples stay queued.
  if (type != 0) return failure(kUnknownType, "only 16-bit linear samples");
  return read_MBR(static_cast<short*>(samples), wanted);
}

// Assigning a fresh Loaded destroys the engine and the voice. It also clears the error and puts
// noError and volume back to their defaults.
__attribute__((visibility("default"))) void close_MBR() { loaded() = Loaded(); }

__attribute__((visibility("default"))) int reset_MBR() {
  if (!loaded().engine) return failure(kNotInitialised, "not initialised");
  loaded().engine->reset();
  // Unlike close_MBR, this keeps the voice and the settings and clears only the queued work and
  // the error.
  loaded().lastError = 0;
  loaded().lastErrorText.clear();
  return 0;
}

__attribute__((visibility("default"))) int lastError_MBR() { return loaded().lastError; }

__attribute__((visibility("default"))) int lastErrorStr_MBR(char* buffer, int capacity) {
  return copyText(loaded().lastErrorText, buffer, capacity);
}

__attribute__((visibility("default"))) void setNoError_MBR(int flag) {
  // Stored as well, so an engine made by a later init_MBR starts with this flag.
  loaded().noError = flag;
  if (loaded().engine) loaded().engine->setNoError(flag);
}

__attribute__((visibility("default"))) int getNoError_MBR() { return loaded().noError; }

// The samples come at the voice's own rate; another rate is not made.
__attribute__((visibility("default"))) void setFreq_MBR(int) {}

__attribute__((visibility("default"))) int getFreq_MBR() {
  // Gives 16000 while no voice is loaded.
  return loaded().engine ? static_cast<int>(loaded().voice.rate) : 16000;
}

__attribute__((visibility("default"))) void setVolumeRatio_MBR(float ratio) {
  loaded().volume = ratio;
  if (loaded().engine) loaded().engine->setVolumeRatio(ratio);
}

__attribute__((visibility("default"))) float getVolumeRatio_MBR() { return loaded().volume; }

__attribute__((visibility("default"))) int getVersion_MBR(char* buffer, int capacity) {
  return copyText("tamiral phonemes 1", buffer, capacity);
}

// Index 0: the database's path and size.
__attribute__((visibility("default"))) int getDatabaseInfo_MBR(char* buffer, int capacity, int index) {
  const Loaded& s = loaded();
  // Any index other than 0, or no engine, yields an empty string and a return of 0.
  if (index != 0 || !s.engine) return copyText("", buffer, capacity);
  return copyText(s.path + ": " + std::to_string(s.voice.diphones.size()) + " diphones at " +
                      std::to_string(s.voice.rate) + " Hz",
                  buffer, capacity);
}

// Lines are always read as MBROLA lines.
__attribute__((visibility("default"))) void setParser_MBR(void*) {}

// A phoneme with its pitch points, for callers that build lines that way.
__attribute__((visibility("default"))) void* init_Phone(char* name, float length) {
  auto* phone = new PhoneRecord;
  phone->name = name ? name : "";
  phone->length = length;
  return phone;
}

__attribute__((visibility("default"))) void reset_Phone(void* phone) {
  // Drops only the pitch points; the name and length stay.
  if (phone) static_cast<PhoneRecord*>(phone)->points.clear();
}

__attribute__((visibility("default"))) void close_Phone(void* phone) { delete static_cast<PhoneRecord*>(phone); }

__attribute__((visibility("default"))) void appendf0_Phone(void* phone, float position, float hz) {
  if (phone) static_cast<PhoneRecord*>(phone)->points.emplace_back(position, hz);
}

}  // extern "C"
