#include "console/sixel.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/sixel_decoder.h"

namespace tamiral {
namespace {

std::array<int, 3> percentOf(Rgb c) {
  auto p = [](int v) { return (v * 100 + 127) / 255; };
  return {p(c.red), p(c.green), p(c.blue)};
}

// A 24-bit picture painted by a function of the pixel.
template <typename Paint>
BmpPicture picture24(int width, int height, Paint paint) {
  BmpPicture picture;
  picture.width = width;
  picture.height = height;
  picture.bitCount = 24;
  size_t stride = (static_cast<size_t>(width) * 24 + 31) / 32 * 4;
  picture.pixels.assign(stride * static_cast<size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgb c = paint(x, y);
      uint8_t* p = picture.pixels.data() + static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * 3;
      p[0] = c.blue;
      p[1] = c.green;
      p[2] = c.red;
    }
  }
  return picture;
}

// Every pixel of the decoded image against the picture's, with the colour
// the picture would be drawn in.
void expectSame(const SixelPixels& decoded, const BmpPicture& picture, int width, int height, auto expected) {
  EXPECT_TRUE(decoded.squarePixels);
  EXPECT_EQ(decoded.width, width);
  EXPECT_EQ(decoded.height, height);
  int wrong = 0;
  for (int y = 0; y < height + 6; ++y) {
    for (int x = 0; x < width + 2; ++x) {
      std::array<int, 3> want = x < width && y < height ? expected(picture, x, y) : std::array<int, 3>{-1, -1, -1};
      if (decoded.at(x, y) != want && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(Sixel, ColoursOfTheCubeComeBackExactlyAndOthersAtTheNearestRegister) {
  // Levels of the 6 x 6 x 6 cube in stripes and runs (long runs are
  // repeat-coded), a height that is no multiple of six, and colours off the
  // cube: near grey and a mid colour.
  BmpPicture picture = picture24(23, 9, [](int x, int y) {
    if (y == 7) return Rgb{130, 128, 126};
    if (y == 8) return Rgb{40, 120, 200};
    auto level = [](int n) { return static_cast<uint8_t>(n % 6 * 51); };
    return x < 12 ? Rgb{level(y), level(x), level(x + y)} : Rgb{255, 255, 255};
  });
  std::optional<SixelPixels> decoded = decodeSixel(sixelImage(picture, 100, 100));
  ASSERT_TRUE(decoded);
  auto near = [](std::array<int, 3> got, Rgb wanted, int tolerance) {
    std::array<int, 3> w = percentOf(wanted);
    for (int i = 0; i < 3; ++i)
      if (std::abs(got[i] - w[i]) > tolerance) return false;
    return true;
  };
  expectSame(*decoded, picture, 23, 9, [&](const BmpPicture& p, int x, int y) {
    // Off the cube: a grey is drawn with one of the 40 greys, within 2%;
    // another colour with the cube's nearest, within half a step.
    if (y == 7 && near(decoded->at(x, y), p.pixel(x, y), 2)) return decoded->at(x, y);
    if (y == 8 && near(decoded->at(x, y), p.pixel(x, y), 10)) return decoded->at(x, y);
    return percentOf(p.pixel(x, y));
  });
  EXPECT_EQ(decoded->at(0, 8), (std::array<int, 3>{20, 40, 80}));
}

TEST(Sixel, APalettePictureKeepsItsColoursAndIsCutToTheSizeGiven) {
  BmpPicture picture;
  picture.width = 10;
  picture.height = 14;
  picture.bitCount = 8;
  picture.palette = {{1, 2, 3}, {250, 100, 7}, {33, 66, 99}};
  picture.pixels.assign(12 * 14, 0);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 10; ++x) picture.pixels[static_cast<size_t>(13 - y) * 12 + x] = static_cast<uint8_t>((x + y) % 4);
  std::optional<SixelPixels> decoded = decodeSixel(sixelImage(picture, 7, 8));
  ASSERT_TRUE(decoded);
  // Index 3 lies past the palette: black, as the picture itself shows it.
  expectSame(*decoded, picture, 7, 8, [](const BmpPicture& p, int x, int y) { return percentOf(p.pixel(x, y)); });
}

TEST(Sixel, NothingToDraw) {
  BmpPicture picture = picture24(4, 4, [](int, int) { return Rgb{}; });
  EXPECT_EQ(sixelImage(picture, 0, 10), "");
  EXPECT_EQ(sixelImage(picture, 10, 0), "");
}

}  // namespace
}  // namespace tamiral
