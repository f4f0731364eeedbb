#include "automation/jpeg_frame.h"

namespace tamiral {

namespace {

constexpr uint8_t kMarker = 0xFF, kStartOfImage = 0xD8, kStartOfScan = 0xDA, kEndOfImage = 0xD9;
// Markers that stand alone, without a length: a stuffed zero in coded data,
// the restart markers and the arithmetic coder's temporary marker.
constexpr uint8_t kStuffedZero = 0x00, kTemporary = 0x01, kFirstRestart = 0xD0, kLastRestart = 0xD7;
// Start-of-frame markers are C0..CF, except these three that share the range.
constexpr uint8_t kHuffmanTables = 0xC4, kExtension = 0xC8, kArithmeticTables = 0xCC;
constexpr size_t kFrameFields = 6;  // precision, height, width, components

uint8_t byteAt(std::string_view bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }
uint32_t wordAt(std::string_view bytes, size_t at) { return uint32_t(byteAt(bytes, at)) << 8 | byteAt(bytes, at + 1); }

bool standsAlone(uint8_t marker) {
  return marker == kStuffedZero || marker == kTemporary || (marker >= kFirstRestart && marker <= kLastRestart);
}

bool isStartOfFrame(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != kHuffmanTables && marker != kExtension &&
         marker != kArithmeticTables;
}

}  // namespace

std::optional<JpegFrame> readJpegFrame(std::string_view bytes) {
  if (bytes.size() < 2 || byteAt(bytes, 0) != kMarker || byteAt(bytes, 1) != kStartOfImage) return std::nullopt;
  size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (byteAt(bytes, at) != kMarker) return std::nullopt;
    uint8_t marker = byteAt(bytes, at + 1);
    // Fill bytes: any number of FF may come before a marker.
    if (marker == kMarker) {
      ++at;
      continue;
    }
    if (marker == kStartOfScan) return std::nullopt;
    uint32_t length = wordAt(bytes, at + 2);  // counts itself, not the marker
    if (length < 2) return std::nullopt;
    if (isStartOfFrame(marker)) {
      if (length < 2 + kFrameFields || at + 4 + kFrameFields > bytes.size()) return std::nullopt;
      return JpegFrame{wordAt(bytes, at + 7), wordAt(bytes, at + 5), byteAt(bytes, at + 9)};
    }
    at += 2 + length;
  }
  return std::nullopt;
}

int countJpegScans(std::string_view bytes) {
  int scans = 0;
  size_t at = 2;
  while (at + 1 < bytes.size()) {
    // Coded data (or anything else between segments) is stepped through.
    if (byteAt(bytes, at) != kMarker) {
      ++at;
      continue;
    }
    uint8_t marker = byteAt(bytes, at + 1);
    if (marker == kMarker) {
      ++at;
    } else if (standsAlone(marker)) {
      at += 2;
    } else if (marker == kEndOfImage || at + 4 > bytes.size()) {
      break;
    } else {
      if (marker == kStartOfScan) ++scans;
      at += 2 + wordAt(bytes, at + 2);
    }
  }
  return scans;
}

}  // namespace tamiral
