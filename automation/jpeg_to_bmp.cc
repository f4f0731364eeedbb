#include "automation/jpeg_to_bmp.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h: the message codes and the macros that raise them.
#include <jerror.h>

#include "automation/bmp_writer.h"
#include "automation/jpeg_frame.h"
#include "console/bmp_picture.h"

namespace tamiral {

namespace {

constexpr size_t kInputPiece = 65536;

struct Source {
  jpeg_source_mgr manager;  // first: libjpeg hands back a pointer to it
  File* file = nullptr;
  JOCTET buffer[kInputPiece];
};

struct Errors {
  jpeg_error_mgr manager;  // first, as above
  std::jmp_buf jump;
};

// Everything the decoding changes lives here, on the heap: after a long jump
// back into jpegToBmp only objects untouched since setjmp may be used.
struct Decoding {
  jpeg_decompress_struct info;
  Errors errors;
  jpeg_progress_mgr progress;
  Source source;
  std::vector<JSAMPLE> scanline;
  std::vector<uint8_t> bytes;
};

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr info) {
  Source& source = *reinterpret_cast<Source*>(info->src);
  int64_t got = source.file->read(reinterpret_cast<char*>(source.buffer), kInputPiece);
  if (got <= 0) {
    // The end came early (or a read failed): an end marker stands in, as
    // libjpeg's own file reader does, and the rest of the picture is grey.
    WARNMS(info, JWRN_JPEG_EOF);
    source.buffer[0] = 0xFF;
    source.buffer[1] = JPEG_EOI;
    got = 2;
  }
  source.manager.next_input_byte = source.buffer;
  source.manager.bytes_in_buffer = static_cast<size_t>(got);
  return TRUE;
}

void skipInput(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  jpeg_source_mgr& manager = *info->src;
  while (count > static_cast<long>(manager.bytes_in_buffer)) {
    count -= static_cast<long>(manager.bytes_in_buffer);
    fillInput(info);
  }
  manager.next_input_byte += count;
  manager.bytes_in_buffer -= static_cast<size_t>(count);
}

[[noreturn]] void errorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<Errors*>(info->err)->jump, 1); }

// Warnings would go to standard error, over the console.
void noOutput(j_common_ptr) {}

void countScans(j_common_ptr common) {
  auto info = reinterpret_cast<j_decompress_ptr>(common);
  if (info->input_scan_number > kMostJpegScans) ERREXIT(info, JERR_NOTIMPL);
}

bool writeAt(File& target, uint64_t offset, const std::vector<uint8_t>& bytes) {
  return target.seek(offset) &&
         target.write(reinterpret_cast<const char*>(bytes.data()), bytes.size()) == static_cast<int64_t>(bytes.size());
}

// May leave by a long jump: no object here needs destroying.
bool convert(Decoding& d, File& target) {
  jpeg_decompress_struct& info = d.info;
  jpeg_read_header(&info, TRUE);
  bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
  bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
  uint32_t width = info.image_width, height = info.image_height;
  uint64_t stride = bmpStride(width, grey);
  // Refused before libjpeg sets aside memory for a picture that size.
  if (width == 0 || height == 0 || stride * height > kMaxPictureBytes) return false;
  jpeg_start_decompress(&info);

  uint32_t imageSize = static_cast<uint32_t>(stride * height);
  d.bytes = bmpHeaders(width, height, grey);
  uint64_t pixelOffset = d.bytes.size();
  if (!writeAt(target, 0, d.bytes)) return false;
  // The rows arrive top first but are stored bottom first: the file gets
  // its full length before each row is put in its place.
  d.bytes.assign(kInputPiece, 0);
  for (uint64_t left = imageSize; left > 0;) {
    size_t piece = static_cast<size_t>(std::min<uint64_t>(left, kInputPiece));
    if (target.write(reinterpret_cast<const char*>(d.bytes.data()), piece) != static_cast<int64_t>(piece)) return false;
    left -= piece;
  }

  d.scanline.resize(size_t(width) * info.output_components);
  d.bytes.assign(stride, 0);
  while (info.output_scanline < height) {
    uint32_t y = info.output_scanline;
    JSAMPROW row = d.scanline.data();
    if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
    const JSAMPLE* in = d.scanline.data();
    uint8_t* out = d.bytes.data();
    for (uint32_t x = 0; x < width; ++x) {
      if (grey) {
        out[x] = in[x];
      } else if (cmyk) {
        // Adobe writes CMYK inverted: each ink times black gives the colour.
        const JSAMPLE* p = in + x * 4;
        out[x * 3] = static_cast<uint8_t>(p[2] * p[3] / 255);
        out[x * 3 + 1] = static_cast<uint8_t>(p[1] * p[3] / 255);
        out[x * 3 + 2] = static_cast<uint8_t>(p[0] * p[3] / 255);
      } else {
        const JSAMPLE* p = in + x * 3;
        out[x * 3] = p[2];
        out[x * 3 + 1] = p[1];
        out[x * 3 + 2] = p[0];
      }
    }
    if (!writeAt(target, pixelOffset + uint64_t(height - 1 - y) * stride, d.bytes)) return false;
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

bool jpegToBmp(File& source, File& target) {
  auto d = std::make_unique<Decoding>();
  d->info.err = jpeg_std_error(&d->errors.manager);
  d->errors.manager.error_exit = errorExit;
  d->errors.manager.output_message = noOutput;
  if (setjmp(d->errors.jump)) {
    jpeg_destroy_decompress(&d->info);
    return false;
  }
  jpeg_create_decompress(&d->info);
  d->source.file = &source;
  d->source.manager.init_source = initSource;
  d->source.manager.fill_input_buffer = fillInput;
  d->source.manager.skip_input_data = skipInput;
  d->source.manager.resync_to_restart = jpeg_resync_to_restart;
  d->source.manager.term_source = termSource;
  d->source.manager.bytes_in_buffer = 0;
  d->source.manager.next_input_byte = nullptr;
  d->info.src = &d->source.manager;
  d->progress.progress_monitor = countScans;
  d->info.progress = &d->progress;
  bool written = convert(*d, target);
  jpeg_destroy_decompress(&d->info);
  return written;
}

}  // namespace tamiral
