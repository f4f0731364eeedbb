/*
 * Reads and writes the binary voice file and looks diphones up by name pair. load checks the magic
 * and header and reads every diphone. It then requires the sample block to end the file, and
 * checks each diphone against the samples before decoding them. On failure it leaves no diphones
 * and puts a reason in error. index keeps diphones sorted by (first, second) and keeps a
 * deduplicated, sorted phoneme list, which find and knowsPhoneme binary-search.
 */
#include "tts/voice_database.h"

#include <algorithm>
#include <tuple>

namespace tamiral {

namespace {

constexpr std::string_view kMagic = "TMVOZ1\r\n";

// Each read returns false rather than pass the end, and at_ never exceeds the size, so the
// remaining-length subtractions cannot wrap.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool u32(uint32_t& value) { return number(value, 4); }
  bool u16(uint16_t& value) {
    uint32_t wide = 0;
    if (!number(wide, 2)) return false;
    value = static_cast<uint16_t>(wide);
    return true;
  }
  bool name(std::string& out) {
    if (at_ >= bytes_.size()) return false;
    size_t length = static_cast<uint8_t>(bytes_[at_++]);
    // A zero length is rejected, so every name has at least one character.
    if (length == 0 || bytes_.size() - at_ < length) return false;
    out = bytes_.substr(at_, length);
    at_ += length;
    return true;
  }
  bool take(std::string_view& out, size_t length) {
    if (bytes_.size() - at_ < length) return false;
    out = bytes_.substr(at_, length);
    at_ += length;
    return true;
  }
  bool atEnd() const { return at_ == bytes_.size(); }

 private:
  bool number(uint32_t& value, int width) {
    if (bytes_.size() - at_ < static_cast<size_t>(width)) return false;
    value = 0;
    for (int i = 0; i < width; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[at_ + i])) << (8 * i);
    at_ += width;
    return true;
  }
  std::string_view bytes_;
  size_t at_ = 0;
};

void put(std::string& out, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

void putName(std::string& out, const std::string& name) {
  out += static_cast<char>(name.size());
  out += name;
}

bool byNames(const Diphone& a, const Diphone& b) { return std::tie(a.first, a.second) < std::tie(b.first, b.second); }

bool readDiphone(Reader& in, Diphone& d) {
  uint32_t markCount = 0;
  if (!in.name(d.first) || !in.name(d.second) || !in.u32(d.offset) || !in.u32(d.count) || !in.u32(d.boundary) ||
      !in.u32(markCount))
    return false;
  // Every mark takes two bytes of the file, so a count it cannot hold fails
  // before anything is reserved.
  d.marks.clear();
  for (uint32_t i = 0; i < markCount; ++i) {
    uint16_t mark = 0;
    if (!in.u16(mark)) return false;
    d.marks.push_back(mark);
  }
  return true;
}

// The test sampleCount - offset < count avoids overflowing offset + count. Mark positions must
// rise strictly below count: with count 100, marks 10, 40, 90 pass, while 10, 10 fails.
bool consistent(const Diphone& d, size_t sampleCount) {
  if (d.count == 0 || d.count > VoiceDatabase::kMaxDiphoneSamples || d.offset > sampleCount ||
      sampleCount - d.offset < d.count || d.boundary > d.count)
    return false;
  uint32_t last = 0;
  for (size_t i = 0; i < d.marks.size(); ++i) {
    uint32_t at = Diphone::position(d.marks[i]);
    if (at >= d.count || (i > 0 && at <= last)) return false;
    last = at;
  }
  return true;
}

}  // namespace

bool VoiceDatabase::load(std::string_view bytes, std::string& error) {
  diphones.clear();
  samples.clear();
  phonemes_.clear();
  Reader in(bytes);
  std::string_view magic;
  uint32_t count = 0;
  if (!in.take(magic, kMagic.size()) || magic != kMagic) {
    error = "not a voice database";
    return false;
  }
  if (!in.u32(rate) || !in.u32(pitchTenths) || !in.u32(count) || rate == 0 || pitchTenths == 0) {
    error = "damaged header";
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    Diphone d;
    if (!readDiphone(in, d)) {
      error = "damaged diphone " + std::to_string(i);
      diphones.clear();
      return false;
    }
    diphones.push_back(std::move(d));
  }
  uint32_t sampleCount = 0;
  std::string_view data;
  // The size_t product cannot wrap at 32 bits, and atEnd rejects trailing bytes.
  if (!in.u32(sampleCount) || !in.take(data, 2 * static_cast<size_t>(sampleCount)) || !in.atEnd()) {
    error = "damaged samples";
    diphones.clear();
    return false;
  }
  // Diphones are checked only here, since the sample count follows them in the file.
  for (const Diphone& d : diphones) {
    if (!consistent(d, sampleCount)) {
      error = "diphone " + d.first + "-" + d.second + " does not fit its samples";
      diphones.clear();
      return false;
    }
  }
  samples.resize(sampleCount);
  for (size_t i = 0; i < sampleCount; ++i)
    samples[i] = static_cast<int16_t>(static_cast<uint8_t>(data[2 * i]) | (static_cast<uint8_t>(data[2 * i + 1]) << 8));
  index();
  return true;
}

// find's lower_bound needs this order.
void VoiceDatabase::index() {
  std::sort(diphones.begin(), diphones.end(), byNames);
  phonemes_.clear();
  for (const Diphone& d : diphones) {
    phonemes_.push_back(d.first);
    phonemes_.push_back(d.second);
  }
  std::sort(phonemes_.begin(), phonemes_.end());
  phonemes_.erase(std::unique(phonemes_.begin(), phonemes_.end()), phonemes_.end());
}

std::string VoiceDatabase::serialize() const {
  // Sorting a copy keeps the method const.
  std::vector<Diphone> sorted = diphones;
  std::sort(sorted.begin(), sorted.end(), byNames);
  std::string out(kMagic);
  put(out, rate, 4);
  put(out, pitchTenths, 4);
  put(out, static_cast<uint32_t>(sorted.size()), 4);
  for (const Diphone& d : sorted) {
    putName(out, d.first);
    putName(out, d.second);
    put(out, d.offset, 4);
    put(out, d.count, 4);
    put(out, d.boundary, 4);
    put(out, static_cast<uint32_t>(d.marks.size()), 4);
    for (uint16_t mark : d.marks) put(out, mark, 2);
  }
  put(out, static_cast<uint32_t>(samples.size()), 4);
  for (int16_t s : samples) put(out, static_cast<uint16_t>(s), 2);
  return out;
}

// A later add reallocates and re-sorts diphones, so the pointer is good only until then.
const Diphone* VoiceDatabase::find(std::string_view first, std::string_view second) const {
  auto at = std::lower_bound(diphones.begin(), diphones.end(), std::pair(first, second),
                             [](const Diphone& d, const std::pair<std::string_view, std::string_view>& key) {
                               // Both as views: clang 14 cannot order a tuple of strings against one of views.
                               return std::pair<std::string_view, std::string_view>(d.first, d.second) < key;
                             });
  if (at == diphones.end() || at->first != first || at->second != second) return nullptr;
  return &*at;
}

bool VoiceDatabase::knowsPhoneme(std::string_view name) const {
  return std::binary_search(phonemes_.begin(), phonemes_.end(), name);
}

// The argument's offset and count are replaced to point at the appended samples, and each add
// re-sorts everything.
void VoiceDatabase::add(Diphone diphone, const std::vector<int16_t>& more) {
  diphone.offset = static_cast<uint32_t>(samples.size());
  diphone.count = static_cast<uint32_t>(more.size());
  samples.insert(samples.end(), more.begin(), more.end());
  diphones.push_back(std::move(diphone));
  index();
}

}  // namespace tamiral
