// The Windows build has no JPEG library yet (Debian packages none for
// mingw): every JPEG is refused as a file that is no JPEG would be.
#include "automation/jpeg_to_bmp.h"

namespace tamiral {

bool jpegToBmp(File&, File&) { return false; }

}  // namespace tamiral
