/*
 * Builds the headers of an uncompressed BMP. bmpStride gives the padded row size, which bmpHeaders
 * multiplies by the height to get the image and file sizes.
 */
#include "automation/bmp_writer.h"

#include <cstddef>

namespace tamiral {

namespace {

constexpr uint32_t kFileHeaderSize = 14, kInfoHeaderSize = 40;

void put16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  put16(bytes, at, value & 0xFFFF);
  put16(bytes, at + 2, value >> 16);
}

}  // namespace

// Bits per row are rounded up to 32, then turned into bytes. Width 10 in colour is 240 bits, and
// (240 + 31) / 32 * 4 = 32 bytes: 30 of pixels and 2 of padding.
uint64_t bmpStride(uint32_t width, bool grey) { return (uint64_t(width) * (grey ? 1 : 3) * 8 + 31) / 32 * 4; }

std::vector<uint8_t> bmpHeaders(uint32_t width, uint32_t height, bool grey) {
  uint32_t imageSize = static_cast<uint32_t>(bmpStride(width, grey) * height);
  uint32_t paletteSize = grey ? 256 * 4 : 0;
  uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + paletteSize;
  // Pixels start at 54 for colour and at 54 + 1024 = 1078 for grey. Fields not set here, such as
  // compression, stay zero, and so does each palette entry's fourth byte.
  std::vector<uint8_t> bytes(pixelOffset, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(bytes, 2, pixelOffset + imageSize);
  put32(bytes, 10, pixelOffset);
  put32(bytes, 14, kInfoHeaderSize);
  put32(bytes, 18, width);
  put32(bytes, 22, height);  // positive: rows bottom-up
  put16(bytes, 26, 1);
  put16(bytes, 28, grey ? 8 : 24);
  put32(bytes, 34, imageSize);
  put32(bytes, 38, 2835);  // 72 dots per inch
  put32(bytes, 42, 2835);
  put32(bytes, 46, grey ? 256 : 0);
  for (uint32_t i = 0; i < paletteSize / 4; ++i) {
    size_t at = kFileHeaderSize + kInfoHeaderSize + i * 4;
    bytes[at] = bytes[at + 1] = bytes[at + 2] = static_cast<uint8_t>(i);
  }
  return bytes;
}

}  // namespace tamiral
