// Reads a sixel image back into pixels, so tests check what a terminal
// would draw rather than the bytes that draw it.
#pragma once

#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace tamiral {

struct SixelPixels {
  int width = 0, height = 0;                   // from the raster attributes
  std::map<std::pair<int, int>, std::array<int, 3>> pixels;  // (x, y) -> colour in percent
  bool squarePixels = false;
  // -1 where no pixel was drawn.
  std::array<int, 3> at(int x, int y) const {
    auto found = pixels.find({x, y});
    return found == pixels.end() ? std::array<int, 3>{-1, -1, -1} : found->second;
  }
};

// The first image in the bytes (from "ESC P ... q" to "ESC \"); nothing when
// there is none or it is malformed.
inline std::optional<SixelPixels> decodeSixel(std::string_view bytes) {
  size_t start = bytes.find("\x1bP");
  if (start == std::string_view::npos) return std::nullopt;
  size_t q = bytes.find('q', start);
  size_t end = bytes.find("\x1b\\", start);
  if (q == std::string_view::npos || end == std::string_view::npos || q > end) return std::nullopt;
  std::string_view body = bytes.substr(q + 1, end - q - 1);
  SixelPixels image;
  std::map<int, std::array<int, 3>> registers;
  int current = 0, x = 0, band = 0;
  size_t i = 0;
  auto number = [&]() {
    int value = 0;
    while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) value = value * 10 + (body[i++] - '0');
    return value;
  };
  auto numbers = [&]() {
    std::vector<int> list{number()};
    while (i < body.size() && body[i] == ';') {
      ++i;
      list.push_back(number());
    }
    return list;
  };
  while (i < body.size()) {
    char c = body[i];
    if (c == '"') {
      ++i;
      std::vector<int> raster = numbers();
      if (raster.size() != 4) return std::nullopt;
      image.squarePixels = raster[0] == raster[1];
      image.width = raster[2];
      image.height = raster[3];
    } else if (c == '#') {
      ++i;
      std::vector<int> colour = numbers();
      current = colour[0];
      if (colour.size() == 5) {
        if (colour[1] != 2) return std::nullopt;  // only RGB definitions are expected
        registers[current] = {colour[2], colour[3], colour[4]};
      } else if (colour.size() != 1 || !registers.count(current)) {
        return std::nullopt;
      }
    } else if (c == '$') {
      ++i;
      x = 0;
    } else if (c == '-') {
      ++i;
      x = 0;
      band += 6;
    } else if (c == '!' || (c >= '?' && c <= '~')) {
      int count = 1;
      if (c == '!') {
        ++i;
        count = number();
        if (i >= body.size()) return std::nullopt;
        c = body[i];
        if (c < '?' || c > '~') return std::nullopt;
      }
      ++i;
      int bits = c - '?';
      for (int n = 0; n < count; ++n, ++x) {
        for (int bit = 0; bit < 6; ++bit) {
          if (bits & (1 << bit)) image.pixels[{x, band + bit}] = registers[current];
        }
      }
    } else {
      return std::nullopt;
    }
  }
  return image;
}

}  // namespace tamiral
