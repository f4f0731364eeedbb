// The phoneme engine behind the Portuguese text-to-speech engine, as a
// shared library bound by the names of its C entry points: ours
// (libtamiral_phonemes.so, built with the runtime) or a system MBROLA
// library a setting names. Every one of the 23 names must be there, or the
// library is released again; only seven are called.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tamiral {

inline constexpr const char* kPhonemeEntryPoints[] = {
    "init_MBR",          "init_rename_MBR",    "write_MBR",       "flush_MBR",           "read_MBR",
    "readtype_MBR",      "close_MBR",          "reset_MBR",       "lastError_MBR",       "lastErrorStr_MBR",
    "setNoError_MBR",    "getNoError_MBR",     "setFreq_MBR",     "getFreq_MBR",         "setVolumeRatio_MBR",
    "getVolumeRatio_MBR", "getVersion_MBR",    "getDatabaseInfo_MBR", "setParser_MBR",   "init_Phone",
    "reset_Phone",       "close_Phone",        "appendf0_Phone"};

#ifdef _WIN32
inline constexpr const char* kOurPhonemeLibrary = "libtamiral_phonemes.dll";
#else
inline constexpr const char* kOurPhonemeLibrary = "libtamiral_phonemes.so";
#endif

class PhonemeLibrary {
 public:
  virtual ~PhonemeLibrary() = default;
  // Negative: the database did not open.
  virtual int init(const std::string& databasePath) = 0;
  virtual void reset() = 0;
  virtual void setNoError(int flag) = 0;
  // One line ending in CR LF; negative on failure.
  virtual int write(const std::string& line) = 0;
  virtual void flush() = 0;
  // Samples written, 0 when none are ready, negative on failure.
  virtual int read(int16_t* samples, int capacity) = 0;
  virtual void close() = 0;
};

// The first of the files (OS paths) that loads, when it has every entry
// point; null otherwise. Releasing it unloads the library.
std::unique_ptr<PhonemeLibrary> bindPhonemeLibrary(const std::vector<std::string>& files);

}  // namespace tamiral
