/*
 * Encodes part of a BmpPicture as one DEC sixel string. Registers picks the colour table first: a
 * palette picture's own palette, plus a black entry when there is room, or else a 6 x 6 x 6 cube
 * followed by 40 greys. sixelImage then walks the picture six rows at a time. For each band it
 * builds one bit mask per register and pixel column. It defines a register's colour the first time
 * the register is used, then writes each register's run-length coded row, with '$' between
 * registers and '-' between bands.
 */
#include "console/sixel.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "text/text.h"

namespace tamiral {

namespace {

constexpr int kCubeStep = 51;  // levels 0, 51, ..., 255
constexpr int kCubeColours = 216;
// The registers the cube leaves free, 256 - 216 = 40, hold greys.
constexpr int kGreys = kSixelRegisters - kCubeColours;

// Spreads the greys evenly, strictly between black and white, with rounding. Index 0 gives 275 /
// 41 = 6 and index 39 gives 249, so no grey repeats the cube's 0 or 255.
int greyValue(int index) { return ((index + 1) * 255 + (kGreys + 1) / 2) / (kGreys + 1); }

// Squared distance in RGB space; it is only compared, so no root is taken.
int distance(Rgb a, Rgb b) {
  auto square = [](int d) { return d * d; };
  return square(a.red - b.red) + square(a.green - b.green) + square(a.blue - b.blue);
}

// The registers a picture is drawn with and the register of each pixel.
class Registers {
 public:
  explicit Registers(const BmpPicture& picture) : picture_(picture) {
    if (picture.bitCount <= 8) {
      colours_ = picture.palette;
      // An index past the palette's end shows black, as the picture's own
      // pixel() says; a full palette leaves no index past it.
      if (colours_.size() < kSixelRegisters) colours_.push_back(Rgb{});
      return;
    }
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          colours_.push_back(Rgb{uint8_t(r * kCubeStep), uint8_t(g * kCubeStep), uint8_t(b * kCubeStep)});
    for (int i = 0; i < kGreys; ++i) {
      auto v = static_cast<uint8_t>(greyValue(i));
      colours_.push_back(Rgb{v, v, v});
    }
  }

  int count() const { return static_cast<int>(colours_.size()); }
  Rgb colour(int index) const { return colours_[static_cast<size_t>(index)]; }

  // Palette pictures use their own index, and any index past the palette maps to the black
  // appended last. Other pictures take the nearest register.
  int of(int x, int y) const {
    if (picture_.bitCount <= 8) {
      int index = picture_.paletteIndex(x, y);
      return std::min(index, count() - 1);
    }
    return nearest(picture_.pixel(x, y));
  }

 private:
  // Only two candidates are compared. For (40,120,200), the levels 1,2,4 give cube 52 =
  // (51,102,204) at distance 461. The average of 120 gives grey 18 = 118 at distance 12812, so the
  // cube wins. Ties go to the cube.
  int nearest(Rgb c) const {
    auto level = [](int v) { return (v + kCubeStep / 2) / kCubeStep; };
    int cube = level(c.red) * 36 + level(c.green) * 6 + level(c.blue);
    int average = (c.red + c.green + c.blue) / 3;
    int grey = std::clamp((average * (kGreys + 1) + 127) / 255 - 1, 0, kGreys - 1);
    return distance(c, colours_[static_cast<size_t>(kCubeColours + grey)]) < distance(c, colours_[static_cast<size_t>(cube)])
               ? kCubeColours + grey
               : cube;
  }

  const BmpPicture& picture_;
  std::vector<Rgb> colours_;
};

// Sixel colour definitions take 0 to 100 percent, rounded; 51 gives 20 and 255 gives 100.
int percent(uint8_t value) { return (value * 100 + 127) / 255; }

// A run of four or more is written as '!', the count and the sixel; shorter runs repeat the
// character.
void appendRun(std::string& out, char sixel, int count) {
  if (count >= 4) {
    out += '!' + decimal(count) + sixel;
  } else {
    out.append(static_cast<size_t>(count), sixel);
  }
}

// One register's row of sixels in a band, run-length coded, without the
// empty sixels at its end.
void appendSixels(std::string& out, const uint8_t* masks, int width) {
  while (width > 0 && masks[width - 1] == 0) --width;
  for (int x = 0; x < width;) {
    int end = x + 1;
    while (end < width && masks[end] == masks[x]) ++end;
    // A sixel character is '?' plus the six-bit mask, with bit 0 being the band's top row.
    appendRun(out, static_cast<char>('?' + masks[x]), end - x);
    x = end;
  }
}

}  // namespace

std::string sixelImage(const BmpPicture& picture, int width, int height) {
  width = std::min(width, picture.width);
  height = std::min(height, picture.height);
  if (width <= 0 || height <= 0) return {};
  Registers registers(picture);
  // "1;1": square pixels; the raster size tells the terminal the image's extent.
  std::string out = "\x1bP0;1;0q\"1;1;" + decimal(width) + ";" + decimal(height);
  // Each register's colour is sent once per image, at its first use.
  std::vector<bool> defined(static_cast<size_t>(registers.count()), false);
  // One row of masks per register, width bytes each, reused for every band.
  std::vector<uint8_t> masks(static_cast<size_t>(registers.count()) * static_cast<size_t>(width), 0);
  std::vector<int> used;
  std::vector<int> lastBand(static_cast<size_t>(registers.count()), -1);  // top row of the band a register was last used in
  for (int top = 0; top < height; top += 6) {
    used.clear();
    for (int dy = 0; dy < 6 && top + dy < height; ++dy) {
      for (int x = 0; x < width; ++x) {
        int index = registers.of(x, top + dy);
        uint8_t* row = masks.data() + static_cast<size_t>(index) * static_cast<size_t>(width);
        // lastBand starts at -1, so a register's first pixel in each band adds it to used exactly
        // once.
        if (lastBand[static_cast<size_t>(index)] != top) {
          lastBand[static_cast<size_t>(index)] = top;
          used.push_back(index);
        }
        // Each pixel sets bit dy in exactly one register's mask, so no two registers paint the
        // same pixel.
        row[x] |= static_cast<uint8_t>(1 << dy);
      }
    }
    for (size_t k = 0; k < used.size(); ++k) {
      int index = used[k];
      if (!defined[static_cast<size_t>(index)]) {
        Rgb c = registers.colour(index);
        out += "#" + decimal(index) + ";2;" + decimal(percent(c.red)) + ";" + decimal(percent(c.green)) + ";" +
               decimal(percent(c.blue));
        defined[static_cast<size_t>(index)] = true;
      }
      out += "#" + decimal(index);
      uint8_t* row = masks.data() + static_cast<size_t>(index) * static_cast<size_t>(width);
      appendSixels(out, row, width);
      // Only registers in used have nonzero rows, so clearing them here leaves every mask zero for
      // the next band.
      std::fill(row, row + width, uint8_t{0});
      // '$' returns to the band's left edge for the next register.
      if (k + 1 < used.size()) out += '$';
    }
    // '-' moves down to the next six rows; there is none after the last band.
    if (top + 6 < height) out += '-';
  }
  out += "\x1b\\";
  return out;
}

}  // namespace tamiral
