#include "automation/picture_commands.h"

#include <memory>
#include <optional>
#include <string>

#include "automation/jpeg_to_bmp.h"
#include "engine/readers.h"
#include "text/text.h"

namespace tamiral {

namespace {

bool namesJpeg(std::string_view name) {
  std::string upper = upperPt(name);
  return upper.ends_with(".JPG") || upper.ends_with(".JPEG");
}

std::optional<int32_t> takeNumber(Runtime& rt, std::string_view& text) {
  std::optional<std::string> value = takeValue(rt.vars, text);
  if (!value) return std::nullopt;
  return toInt(*value);
}

// The console takes BMP files only: the JPEG goes through a temporary BMP
// of our own, removed again whatever happened.
bool loadJpeg(Runtime& rt, std::string_view name) {
  std::string temporary;
  std::unique_ptr<File> target = rt.fs.createTemporary(".bmp", temporary);
  if (!target) return false;
  std::unique_ptr<File> source = rt.fs.open(name, OpenMode::kRead);
  bool converted = source && jpegToBmp(*source, *target);
  if (source) source->close();
  converted = target->close() && converted;
  bool loaded = converted && rt.console.loadPicture(rt.fs, temporary);
  rt.fs.removeFile(temporary);
  return loaded;
}

}  // namespace

// IMAGEM: the picture goes. IMAGEM file [x y] [&]: the file shown at pixel
// x, y of the console (0, 0 without them); with "&" a file that cannot be
// shown is no error.
bool cmdImagem(Runtime& rt, std::string_view args) {
  args = trimBlanks(args);
  if (args.empty()) {
    rt.console.clearPicture();
    return true;
  }
  bool quiet = takeTrailingMark(args);
  std::optional<std::string> file = takeValue(rt.vars, args);
  if (!file) return false;
  int32_t x = 0, y = 0;
  if (!args.empty()) {
    std::optional<int32_t> column = takeNumber(rt, args);
    if (!column) return false;
    std::optional<int32_t> row = takeNumber(rt, args);
    if (!row || !args.empty()) return false;
    x = *column;
    y = *row;
  }
  rt.console.clearPicture();
  std::string_view name = trimBlanks(*file);
  if (name.empty()) return true;
  bool loaded = namesJpeg(name) && rt.fs.isFile(name) ? loadJpeg(rt, name) : rt.console.loadPicture(rt.fs, name);
  if (loaded) rt.console.drawPicture(x, y);
  return loaded || quiet;
}

}  // namespace tamiral
