#include "automation/jpeg_to_bmp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "tests/support/temp_folder.h"

namespace tamiral {
namespace {

// Decoders differ by a step or two in their inverse transforms and colour
// conversion; a wrong channel, row order or palette is far off.
constexpr int kTolerance = 3;

std::string decoded(FileSystem& fs, const std::string& jpeg, const std::string& bmp) {
  std::unique_ptr<File> source = fs.open(jpeg, OpenMode::kRead);
  std::unique_ptr<File> target = fs.open(bmp, OpenMode::kWrite);
  if (!source || !target || !jpegToBmp(*source, *target) || !target->close()) return {};
  return contentsOf(bmp);
}

// The committed BMPs are what the libjpeg decoder made of the committed
// JPEGs (tools/jpeg_fixtures.cc): every decoder gives the same headers and
// palette and the same pixels within the tolerance.
TEST(JpegToBmpTest, TheFixturesDecodeAsTheLibjpegDecoderDecodedThem) {
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  TempFolder folder;
  for (const char* name : {"blocos", "cinza", "tinta"}) {
    SCOPED_TRACE(name);
    std::string stem = std::string(TAMIRAL_TEST_PICTURES) + "/" + name;
    std::string expected = contentsOf(stem + ".bmp");
    ASSERT_GT(expected.size(), 54u);
    std::string got = decoded(*fs, stem + ".jpg", folder.path() + "/" + name + ".bmp");
    ASSERT_EQ(got.size(), expected.size());
    size_t pixels = static_cast<uint8_t>(expected[10]) | static_cast<uint8_t>(expected[11]) << 8;
    EXPECT_EQ(got.substr(0, pixels), expected.substr(0, pixels));
    int worst = 0;
    for (size_t i = pixels; i < got.size(); ++i)
      worst = std::max(worst, std::abs(static_cast<uint8_t>(got[i]) - static_cast<uint8_t>(expected[i])));
    EXPECT_LE(worst, kTolerance);
  }
}

}  // namespace
}  // namespace tamiral
