// The phoneme engine's voice: diphones at 16000 Hz, each with the sample
// where its first phoneme ends and the second begins, and its pitch marks
// (the glottal pulses where the voice is voiced, a steady grid where it is
// not). All diphones were said at one flat pitch, kept in the file.
//
// File layout, little-endian: "TMVOZ1\r\n", u32 rate, u32 pitch in tenths
// of Hz, u32 diphone count; per diphone (sorted by names): u8 length +
// first name, u8 length + second name, u32 offset and u32 count into the
// samples, u32 boundary, u32 mark count and u16 marks (bit 15 set when
// voiced); then u32 sample count and the 16-bit samples.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamiral {

struct Diphone {
  std::string first, second;
  uint32_t offset = 0;    // into VoiceDatabase::samples
  uint32_t count = 0;     // samples
  uint32_t boundary = 0;  // samples of the first phoneme, from the start
  std::vector<uint16_t> marks;

  static constexpr uint16_t kVoiced = 0x8000;
  static uint32_t position(uint16_t mark) { return mark & 0x7fff; }
  static bool voiced(uint16_t mark) { return (mark & kVoiced) != 0; }
};

class VoiceDatabase {
 public:
  static constexpr uint32_t kMaxDiphoneSamples = 0x7fff;  // what a mark can reach

  // False with a reason for anything that is not a whole, consistent file.
  bool load(std::string_view bytes, std::string& error);
  std::string serialize() const;

  // Names compared as written (the engine's phoneme names are lower case).
  const Diphone* find(std::string_view first, std::string_view second) const;
  bool knowsPhoneme(std::string_view name) const;

  // For the cutter: diphones may be added in any order; serialize sorts them.
  void add(Diphone diphone, const std::vector<int16_t>& samples);

  uint32_t rate = 16000;
  uint32_t pitchTenths = 2300;
  std::vector<Diphone> diphones;  // sorted by (first, second) once loaded
  std::vector<int16_t> samples;

 private:
  void index();
  std::vector<std::string> phonemes_;
};

}  // namespace tamiral
