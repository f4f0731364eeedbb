/*
 * Tests IMAGEM on a console runtime. The cases cover converting and placing JPEGs, loading BMPs,
 * rejecting bad files or arguments, and clearing the picture. TMPDIR points at a folder owned by
 * the test, so noTemporaryLeft can check that every command removes its temporary BMP. bmp24
 * builds minimal 24-bit BMP files. near compares colours with a tolerance, because JPEG decoding
 * is lossy.
 */
#include "automation/picture_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "tests/support/console_runtime_fixture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace tamiral {
namespace {

// Pictures of solid blocks (tools/jpeg_fixtures.cc made them): 16 x 8 with
// red left and blue right, and 8 x 16 grey with black above and light grey
// below.
std::string colourJpeg() { return contentsOf(std::string(TAMIRAL_TEST_PICTURES) + "/blocos.jpg"); }
std::string greyJpeg() { return contentsOf(std::string(TAMIRAL_TEST_PICTURES) + "/cinza.jpg"); }

// Builds a 24-bit BMP: a 54-byte header, then rows padded to a multiple of 4 bytes, with every
// pixel byte 0x7f. Width 3 needs 9 bytes per row, padded to a stride of 12, so a 3 x 2 file is 54
// + 24 = 78 bytes.
std::string bmp24(int width, int height) {
  std::string s(54, '\0');
  // Writes v little-endian into four bytes starting at offset at.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
  };
  size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
  s[0] = 'B';
  s[1] = 'M';
  // File size at offset 2, pixel-data offset at 10, and info-header size 40 at 14.
  put32(2, static_cast<uint32_t>(54 + stride * height));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  // One plane at offset 26 and 24 bits per pixel at 28.
  s[26] = 1;
  s[28] = 24;
  s += std::string(stride * size_t(height), '\x7f');
  return s;
}

// Each channel may differ by up to 8, to absorb JPEG compression error.
bool near(Rgb got, Rgb wanted) {
  return std::abs(got.red - wanted.red) <= 8 && std::abs(got.green - wanted.green) <= 8 && std::abs(got.blue - wanted.blue) <= 8;
}

class PictureCommandTest : public ConsoleRuntimeTest {
 protected:
  // Temporary files go to a folder of the test's own, which must be empty
  // again after every command.
  bool noTemporaryLeft() { return std::filesystem::is_empty(temporaries.path()); }
  std::string file(std::string_view name, std::string_view bytes) { return folder.write(name, bytes); }
  // nullptr while no picture is shown.
  const BmpPicture* picture() { return console.model().picture(); }

  TempFolder temporaries;
  // Declared after temporaries, so TMPDIR is set once the folder exists and restored before the
  // folder is destroyed.
  ScopedEnvironment tmpdir{"TMPDIR", temporaries.path()};
};

TEST_F(PictureCommandTest, ColourAndGreyJpegsAreConvertedAndShownAtTheirPlace) {
  std::string colour = file("foto.jpg", colourJpeg());
  ASSERT_TRUE(run("IMAGEM \"" + colour + "\" 30 40"));
  ASSERT_NE(picture(), nullptr);
  EXPECT_EQ(picture()->bitCount, 24);
  EXPECT_EQ(picture()->width, 16);
  EXPECT_EQ(picture()->height, 8);
  // Pixel (2, 3) lies in the red left half and (13, 7) in the blue right half.
  EXPECT_TRUE(near(picture()->pixel(2, 3), Rgb{220, 20, 30}));
  EXPECT_TRUE(near(picture()->pixel(13, 7), Rgb{10, 20, 230}));
  EXPECT_EQ(console.model().pictureX(), 30);
  EXPECT_EQ(console.model().pictureY(), 40);
  EXPECT_TRUE(noTemporaryLeft());

  // Upper-case ".JPEG" is a JPEG too; a grey one becomes 8 bits with greys.
  setVar("f", file("CINZA.JPEG", greyJpeg()));
  // The file name comes from a variable, read through takeValue.
  ASSERT_TRUE(run("IMAGEM f"));
  ASSERT_NE(picture(), nullptr);
  EXPECT_EQ(picture()->bitCount, 8);
  EXPECT_EQ(picture()->width, 8);
  EXPECT_EQ(picture()->height, 16);
  EXPECT_TRUE(near(picture()->pixel(4, 2), Rgb{0, 0, 0}));
  EXPECT_TRUE(near(picture()->pixel(4, 12), Rgb{200, 200, 200}));
  // No coordinates given, so the picture is placed at 0, 0.
  EXPECT_EQ(console.model().pictureX(), 0);
  EXPECT_TRUE(noTemporaryLeft());

  ASSERT_TRUE(run("IMAGEM"));
  EXPECT_EQ(picture(), nullptr);
}

TEST_F(PictureCommandTest, EveryFormSucceedsOrFailsAsItShould) {
  std::string good = file("boa.bmp", bmp24(3, 2));
  std::string oldHeader = bmp24(3, 2);
  // Offset 14 holds the info-header size.
  oldHeader[14] = 12;  // a 12-byte (old-style) header
  std::string jpeg = colourJpeg();
  // Cut a few bytes into the picture's data, after all its headers.
  size_t scan = jpeg.find("\xff\xda");
  ASSERT_NE(scan, std::string::npos);
  std::string cut = jpeg.substr(0, scan + 20);
  std::string huge = jpeg;
  // The frame header's height and width (after FF C0, length and precision)
  // say 60000 x 60000.
  size_t frame = huge.find("\xff\xc0");
  ASSERT_NE(frame, std::string::npos);
  // frame + 5 skips the marker, the two length bytes and the precision byte; 0xEA60 is 60000.
  huge.replace(frame + 5, 4, "\xea\x60\xea\x60");
  // Arguments that cannot be read fail before the old picture is touched.
  enum After { kOld, kNone, kNew };
  struct Case {
    std::string_view name;
    std::string args;
    bool succeeds;
    After after;
  } cases[] = {
      {"BMP at a place", "\"" + good + "\" 5 6", true, kNew},
      {"missing file", "\"" + folder.path() + "/nada.bmp\"", false, kNone},
      {"missing file, quiet", "\"" + folder.path() + "/nada.bmp\" &", true, kNone},
      {"missing JPEG, quiet", "\"" + folder.path() + "/nada.jpg\" 1 2 &", true, kNone},
      {"only x", "\"" + good + "\" 5", false, kOld},
      {"only x, quiet", "\"" + good + "\" 5 &", false, kOld},
      {"x not a number", "\"" + good + "\" \"a\" 6", false, kOld},
      {"something after y", "\"" + good + "\" 5 6 7", false, kOld},
      {"no file name", "&", false, kOld},
      {"empty name clears", "\"\"", true, kNone},
      {"old BMP header", "\"" + file("velha.bmp", oldHeader) + "\"", false, kNone},
      {"old BMP header, quiet", "\"" + file("velha2.bmp", oldHeader) + "\" &", true, kNone},
      {"not a JPEG inside", "\"" + file("falsa.jpg", "isto nao e foto") + "\"", false, kNone},
      {"JPEG cut short: the rest is grey", "\"" + file("metade.jpg", cut) + "\"", true, kNew},
      {"JPEG claiming 60000 x 60000", "\"" + file("enorme.jpg", huge) + "\"", false, kNone},
      {"JPEG header only, quiet", "\"" + file("cabeca.jpg", jpeg.substr(0, 20)) + "\" &", true, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from the good BMP at 0, 0, so kOld can be told apart from kNew.
    ASSERT_TRUE(run("IMAGEM \"" + good + "\""));
    EXPECT_EQ(run("IMAGEM " + c.args), c.succeeds);
    switch (c.after) {
      case kOld:
        ASSERT_NE(picture(), nullptr);
        EXPECT_EQ(console.model().pictureX(), 0);
        break;
      case kNone:
        EXPECT_EQ(picture(), nullptr);
        break;
      case kNew:
        ASSERT_NE(picture(), nullptr);
        // The new picture is either the 16-wide JPEG or the BMP placed at x = 5.
        EXPECT_TRUE(picture()->width == 16 || console.model().pictureX() == 5);
        break;
    }
    EXPECT_TRUE(noTemporaryLeft());
  }
}

}  // namespace
}  // namespace tamiral
