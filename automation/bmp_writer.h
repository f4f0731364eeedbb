// The uncompressed bottom-up BMP that JPEG pictures become for the console:
// the 40-byte information header, 8 bits per pixel with a grey palette for
// grey pictures, 24 bits (blue, green, red) otherwise.
#pragma once

#include <cstdint>
#include <vector>

namespace tamiral {

// Bytes in one row of pixels, padded to 4.
uint64_t bmpStride(uint32_t width, bool grey);

// The file and information headers, and for grey pictures the 256 greys of
// the palette: everything before the pixels.
std::vector<uint8_t> bmpHeaders(uint32_t width, uint32_t height, bool grey);

}  // namespace tamiral
