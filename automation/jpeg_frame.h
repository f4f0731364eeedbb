// The picture size a JPEG's frame header declares, read before any decoder
// sees the file: a decoder may set memory aside for the declared size at
// once (wine's overflows on 60000 x 60000 and writes past its buffer).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tamiral {

struct JpegFrame {
  uint32_t width = 0, height = 0;
  int components = 0;  // 1 for grey
};

// The first frame header (any start-of-frame marker) before the first scan;
// nothing when the bytes do not begin as a JPEG or end before it.
std::optional<JpegFrame> readJpegFrame(std::string_view bytes);

}  // namespace tamiral
