// Pictures as DEC sixel graphics: terminals that can show images draw them
// at the cursor, pixel for pixel.
#pragma once

#include <string>

#include "console/bmp_picture.h"

namespace tamiral {

// Sixel images have 256 colour registers on most terminals that draw them.
inline constexpr int kSixelRegisters = 256;

// At most width x height pixels of the picture, from its top left corner,
// as one image with square pixels. A picture of 8 bits or fewer keeps its
// palette; the others have each pixel rounded to the nearest of a 6 x 6 x 6
// colour cube and 40 greys. Empty when nothing would be drawn.
std::string sixelImage(const BmpPicture& picture, int width, int height);

}  // namespace tamiral
