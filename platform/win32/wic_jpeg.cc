// JPEG pictures through the Windows Imaging Component, into the same BMP the
// Linux build makes with libjpeg (automation/jpeg_to_bmp.h).
#include <windows.h>

#include <wincodec.h>
#include <wrl/client.h>

#include <optional>
#include <string>
#include <string_view>

#include "automation/bmp_writer.h"
#include "automation/jpeg_frame.h"
#include "automation/jpeg_to_bmp.h"
#include "console/bmp_picture.h"
#include "platform/win32/com.h"

namespace tamiral {

namespace {

using Microsoft::WRL::ComPtr;

constexpr size_t kInputPiece = 65536;
constexpr std::string_view kEndOfImage = "\xFF\xD9";

bool fitsAPicture(uint32_t width, uint32_t height, bool grey) {
  return width > 0 && height > 0 && bmpStride(width, grey) * height <= kMaxPictureBytes;
}

// The whole file: the decoder reads from memory. Nothing when a read fails
// or the file is larger than any picture we would show.
bool readAll(File& source, std::string& bytes) {
  for (;;) {
    size_t at = bytes.size();
    if (at > kMaxPictureBytes) return false;
    bytes.resize(at + kInputPiece);
    int64_t got = source.read(bytes.data() + at, kInputPiece);
    bytes.resize(at + static_cast<size_t>(got > 0 ? got : 0));
    if (got < 0) return false;
    if (got == 0) return true;
  }
}

bool writeAll(File& target, const uint8_t* bytes, size_t size) {
  return target.write(reinterpret_cast<const char*>(bytes), size) == static_cast<int64_t>(size);
}

// Rows arrive top first; the BMP keeps them bottom first.
bool writeBmp(File& target, uint32_t width, uint32_t height, bool grey, const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> headers = bmpHeaders(width, height, grey);
  if (!writeAll(target, headers.data(), headers.size())) return false;
  size_t stride = static_cast<size_t>(bmpStride(width, grey));
  for (uint32_t row = height; row-- > 0;) {
    if (!writeAll(target, pixels.data() + size_t(row) * stride, stride)) return false;
  }
  return true;
}

bool decode(File& source, File& target) {
  std::string bytes;
  if (!readAll(source, bytes)) return false;
  // Refused before any decoder sets memory aside for a picture that size.
  std::optional<JpegFrame> declared = readJpegFrame(bytes);
  if (!declared || !fitsAPicture(declared->width, declared->height, declared->components == 1)) return false;
  // The decoder has no limit of its own on the scans of a progressive file.
  if (countJpegScans(bytes) > kMostJpegScans) return false;
  // A file cut short gets the end marker it lacks, so the decoder keeps what
  // it has and the rest of the picture comes out grey, as with libjpeg.
  if (!bytes.ends_with(kEndOfImage)) bytes += kEndOfImage;

  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
    return false;
  ComPtr<IWICStream> stream;
  if (FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()))))
    return false;
  // The JPEG decoder itself, not whichever one the bytes suggest: anything
  // else in a ".jpg" file is no JPEG.
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(factory->CreateDecoder(GUID_ContainerFormatJpeg, nullptr, &decoder)) ||
      FAILED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)) ||
      FAILED(decoder->GetFrame(0, &frame)))
    return false;
  UINT width = 0, height = 0;
  WICPixelFormatGUID format{};
  if (FAILED(frame->GetSize(&width, &height)) || FAILED(frame->GetPixelFormat(&format))) return false;
  bool grey = IsEqualGUID(format, GUID_WICPixelFormat8bppGray);
  if (!fitsAPicture(width, height, grey)) return false;
  uint64_t stride = bmpStride(width, grey);

  ComPtr<IWICBitmapSource> pixelsFrom = frame;
  if (!grey && !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
      return false;
    pixelsFrom = converter;
  }
  std::vector<uint8_t> pixels(static_cast<size_t>(stride * height));
  if (FAILED(pixelsFrom->CopyPixels(nullptr, static_cast<UINT>(stride), static_cast<UINT>(pixels.size()), pixels.data())))
    return false;
  return writeBmp(target, width, height, grey, pixels);
}

}  // namespace

bool jpegToBmp(File& source, File& target) {
  // Joined before, and left after, every object of the decoding.
  ComApartment apartment;
  return apartment.joined() && decode(source, target);
}

}  // namespace tamiral
