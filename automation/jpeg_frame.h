// The picture size a JPEG's frame header declares, read before any decoder
// sees the file: a decoder may set memory aside for the declared size at
// once (wine's overflows on 60000 x 60000 and writes past its buffer).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tamiral {

// A progressive JPEG may hold any number of scans, each a pass over the
// whole picture; real ones have about ten. More are refused, so a file
// cannot hold the program decoding it for minutes.
inline constexpr int kMostJpegScans = 200;

struct JpegFrame {
  uint32_t width = 0, height = 0;
  int components = 0;  // 1 for grey
};

// The first frame header (any start-of-frame marker) before the first scan;
// nothing when the bytes do not begin as a JPEG or end before it.
std::optional<JpegFrame> readJpegFrame(std::string_view bytes);

// The number of scans (start-of-scan markers), found by stepping over each
// marker segment by its length and through the coded data between them, so
// bytes inside metadata or a thumbnail's segment are not taken for markers.
int countJpegScans(std::string_view bytes);

}  // namespace tamiral
