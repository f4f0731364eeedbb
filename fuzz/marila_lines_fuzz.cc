// Feeds arbitrary text through the Portuguese engine's text side, from
// normalization to MBROLA lines, with the committed rule files: any input
// must end with lines (no loop, no read out of range), and every line must
// be a comment, empty, or a phoneme with a duration.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "tts/marila_engine.h"

namespace {

using namespace tamiral;

const MarilaEngine& engine() {
  static const MarilaEngine* loaded = [] {
    auto* e = new MarilaEngine;
    std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
    std::string stem = std::string(TAMIRAL_MARILATTS_SOURCE) + "/portug.";
    if (!e->load(*fs, {stem + "nrl", stem + "exc", stem + "abr", stem + "pro", stem + "dfn"})) std::abort();
    return e;
  }();
  return *loaded;
}

bool wellFormed(std::string_view line) {
  if (line.empty() || line[0] == ';') return true;
  size_t space = line.find(' ');
  return space != std::string_view::npos && space > 0 && space + 1 < line.size() &&
         line[space + 1] >= '0' && line[space + 1] <= '9';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const std::string& line : engine().mbrolaLines(text, 1.3, 0.5)) {
    if (!wellFormed(line)) std::abort();
  }
  return 0;
}
