// Writes the JPEG pictures the picture tests read (tests/pictures): small
// pictures of solid blocks, encoded with libjpeg at quality 100 without
// chroma subsampling so the blocks keep their colours, and beside each the
// BMP our libjpeg decoder makes of it, which every other decoder (the
// Windows build's) is held to.
//   build/jpeg_fixtures tests/pictures
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "automation/jpeg_to_bmp.h"
#include "platform/file_system.h"

namespace {

using tamiral::File;
using tamiral::OpenMode;

std::string encodeJpeg(int width, int height, int components, const std::vector<uint8_t>& samples) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  for (int i = 0; i < info.num_components; ++i) info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPLE*>(samples.data()) + size_t(info.next_scanline) * size_t(width) * size_t(components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

// 16 x 8: a red block left, a blue block right.
std::string colourJpeg() {
  std::vector<uint8_t> samples;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) samples.insert(samples.end(), {uint8_t(x < 8 ? 220 : 10), 20, uint8_t(x < 8 ? 30 : 230)});
  return encodeJpeg(16, 8, 3, samples);
}

// 8 x 16: black above, light grey below.
std::string greyJpeg() {
  std::vector<uint8_t> samples;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) samples.push_back(y < 8 ? 0 : 200);
  return encodeJpeg(8, 16, 1, samples);
}

// 16 x 8 in print inks, stored inverted with an Adobe marker as print
// programs write them: the red and blue blocks of colourJpeg, no black.
std::string inkJpeg() {
  std::vector<uint8_t> samples;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      samples.insert(samples.end(), {uint8_t(x < 8 ? 220 : 10), 20, uint8_t(x < 8 ? 30 : 230), uint8_t(255)});
  return encodeJpeg(16, 8, 4, samples);
}

bool writePair(tamiral::FileSystem& fs, const std::string& stem, const std::string& jpeg) {
  std::unique_ptr<File> out = fs.open(stem + ".jpg", OpenMode::kWrite);
  if (!out || out->write(jpeg.data(), jpeg.size()) != static_cast<int64_t>(jpeg.size()) || !out->close()) return false;
  std::unique_ptr<File> source = fs.open(stem + ".jpg", OpenMode::kRead);
  std::unique_ptr<File> target = fs.open(stem + ".bmp", OpenMode::kWrite);
  return source && target && tamiral::jpegToBmp(*source, *target) && target->close();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: jpeg_fixtures FOLDER\n");
    return 2;
  }
  std::unique_ptr<tamiral::FileSystem> fs = tamiral::makeSystemFileSystem();
  std::string folder = argv[1];
  if (!writePair(*fs, folder + "/blocos", colourJpeg()) || !writePair(*fs, folder + "/cinza", greyJpeg()) ||
      !writePair(*fs, folder + "/tinta", inkJpeg())) {
    std::fprintf(stderr, "jpeg_fixtures: cannot write in %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
