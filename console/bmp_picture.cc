/*
 * Loads an uncompressed BMP through a File into a BmpPicture and answers colour queries on it.
 * readBmp checks the information header size, reads the pixel data offset, then the 40-byte
 * header, the palette and the pixel rows, each through readAt, which seeks and fails on a read
 * that returns nothing. BmpPicture keeps the rows as stored, bottom row first and each padded to a
 * whole 32-bit word, so pixel and paletteIndex flip y and use rowBytes to find a row. loadBmp
 * opens the path, reads, and closes the file whether or not the read worked.
 */
#include "console/bmp_picture.h"

#include <algorithm>

namespace tamiral {

namespace {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr size_t kReadPiece = 16384;

// Fails on a failed seek or on a read that returns 0 or less; out then holds whatever arrived
// before that.
bool readAt(File& file, uint64_t offset, uint64_t size, std::vector<uint8_t>& out) {
  out.clear();
  if (!file.seek(offset)) return false;
  // Grown piece by piece, so a header that claims gigabytes costs only what
  // the file really holds before the short read ends the load.
  while (out.size() < size) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(kReadPiece, size - out.size()));
    size_t had = out.size();
    out.resize(had + want);
    int64_t got = file.read(reinterpret_cast<char*>(out.data() + had), want);
    if (got <= 0) return false;
    out.resize(had + static_cast<size_t>(got));
  }
  return true;
}

uint32_t le32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Row length in bytes, rounded up to a whole 32-bit word: 3 pixels at 24 bits are 72 bits, (72 +
// 31) / 32 = 3 words, 12 bytes.
uint64_t rowBytes(int width, int bitCount) { return ((uint64_t(width) * bitCount + 31) / 32) * 4; }

}  // namespace

Rgb BmpPicture::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  // Stored rows run bottom-up, so y = 0, the top row, is the last stored row.
  size_t row = static_cast<size_t>(height - 1 - y) * rowBytes(width, bitCount);
  const uint8_t* p = pixels.data() + row;
  switch (bitCount) {
    case 32:
    case 24: {
      const uint8_t* q = p + static_cast<size_t>(x) * (bitCount / 8);
      // Bytes are stored blue, green, red; at 32 bits the fourth byte of each pixel is skipped.
      return {q[2], q[1], q[0]};
    }
    case 16: {
      unsigned v = p[x * 2] | p[x * 2 + 1] << 8;
      auto scale = [](unsigned five) { return static_cast<uint8_t>(five * 255 / 31); };
      // Five bits per channel, red highest; each is stretched to 0..255, so 31 gives 255 and 16
      // gives 16 * 255 / 31 = 131.
      return {scale(v >> 10 & 31), scale(v >> 5 & 31), scale(v & 31)};
    }
    default: {
      size_t index = static_cast<size_t>(paletteIndex(x, y));
      // An index past the palette's end gives the default Rgb.
      return index < palette.size() ? palette[index] : Rgb{};
    }
  }
}

int BmpPicture::paletteIndex(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height || bitCount > 8) return -1;
  const uint8_t* p = pixels.data() + static_cast<size_t>(height - 1 - y) * rowBytes(width, bitCount);
  int perByte = 8 / bitCount;
  unsigned byte = p[x / perByte];
  // Pixels fill a byte from its high bits: at 4 bits, x = 3 is in byte 1 with shift 8 - 4 * 2 = 0,
  // the low nibble; at 1 bit, x = 0 takes bit 7.
  int shift = 8 - bitCount * (x % perByte + 1);
  return static_cast<int>(byte >> shift & ((1u << bitCount) - 1));
}

std::optional<BmpPicture> readBmp(File& file) {
  std::vector<uint8_t> bytes;
  // The header size is checked first, so other header layouts are refused before anything more is
  // read.
  if (!readAt(file, 14, 4, bytes) || le32(bytes, 0) != kInfoHeaderSize) return std::nullopt;
  if (!readAt(file, 10, 4, bytes)) return std::nullopt;
  uint32_t pixelOffset = le32(bytes, 0);

  std::vector<uint8_t> header;
  if (!readAt(file, 14, kInfoHeaderSize, header)) return std::nullopt;
  BmpPicture picture;
  // Offsets in header count from file offset 14: bit count at 14, compression at 16, width at 4,
  // height at 8, colours used at 32.
  picture.bitCount = le16(header, 14);
  // Only what a display bitmap can be made from; compressed data is refused
  // rather than shown as noise.
  static constexpr int kDepths[] = {1, 4, 8, 16, 24, 32};
  if (std::find(std::begin(kDepths), std::end(kDepths), picture.bitCount) == std::end(kDepths)) return std::nullopt;
  if (le32(header, 16) != 0) return std::nullopt;
  // Masking keeps both in 0..65535, so the size product below stays far inside 64 bits.
  picture.width = le32(header, 4) & 0xFFFF;
  picture.height = le32(header, 8) & 0xFFFF;
  if (picture.width == 0 || picture.height == 0) return std::nullopt;

  if (picture.bitCount <= 8) {
    uint32_t colours = le32(header, 32);
    uint32_t full = 1u << picture.bitCount;
    // For 8 bits with 0 colours used this reads 256 entries, 1024 bytes, starting at offset 54.
    if (colours == 0 || colours > full) colours = full;  // more entries could never be indexed
    if (!readAt(file, 14 + kInfoHeaderSize, uint64_t(colours) * 4, bytes)) return std::nullopt;
    // Entries are stored blue, green, red and a fourth unused byte.
    for (uint32_t i = 0; i < colours; ++i) picture.palette.push_back({bytes[i * 4 + 2], bytes[i * 4 + 1], bytes[i * 4]});
  }

  uint64_t imageSize = picture.height * rowBytes(picture.width, picture.bitCount);
  if (imageSize > kMaxPictureBytes) return std::nullopt;
  // The pixel data is read from the offset the file states, not from just after the palette.
  if (!readAt(file, pixelOffset, imageSize, picture.pixels)) return std::nullopt;
  return picture;
}

std::optional<BmpPicture> loadBmp(FileSystem& files, std::string_view path) {
  std::unique_ptr<File> file = files.open(path, OpenMode::kRead);
  if (!file) return std::nullopt;
  std::optional<BmpPicture> picture = readBmp(*file);
  // Closed on success and failure alike; the result is returned either way.
  file->close();
  return picture;
}

}  // namespace tamiral
