// JPEG pictures turned into the BMP files the console picture takes.
#pragma once

#include "platform/file_system.h"

namespace tamiral {

// Decodes the JPEG read from `source` into `target` (empty, open for
// writing) as an uncompressed bottom-up BMP with the 40-byte header: 8 bits
// per pixel with a grey palette for a grayscale JPEG, 24 bits otherwise.
// False when the source is no JPEG, its picture would be larger than a
// console picture may be, or the target cannot be written. A JPEG cut short
// is decoded as far as it goes; the rest is grey.
bool jpegToBmp(File& source, File& target);

}  // namespace tamiral
