/*
 * Holds an 80 by 25 text grid of characters and colour attributes with a cursor, and records what
 * changed so that a front end can draw it. Each drawing operation edits chars_ and attrs_, widens
 * a per-row span in changes_ through markCells, and then calls frontEnd_.flush(). takeChanges
 * hands over the record and empties it. The cursor is kept zero-based in column_ and row_, while
 * the public calls take one-based positions. column_ may equal kColumns after the last cell of a
 * row is filled, and the wrap waits for the next printable byte.
 */
#include "console/console_model.h"

#include <algorithm>
#include <utility>

namespace tamiral {

namespace {
// Only these control bytes act; writeBuffer drops every other byte below 32, tab included.
constexpr uint8_t kBell = 7, kBackspace = 8, kLineFeed = 10, kCarriageReturn = 13;
}  // namespace

bool ConsoleChanges::any() const {
  return scrolls > 0 || cursorMoved || picture || magnifier ||
         std::any_of(rows.begin(), rows.end(), [](const RowSpan& span) { return !span.empty(); });
}

ConsoleModel::ConsoleModel(const VideoSettings& video, ConsoleFrontEnd& frontEnd)
    : video_(video), frontEnd_(frontEnd), textAttr_(video.textAttr) {
  chars_.fill(' ');
  attrs_.fill(textAttr_);
}

// Merges with any span already recorded: a row holding {9, 12} that then gets {4, 5} becomes {4,
// 12}. An empty range changes nothing.
void ConsoleModel::markCells(int row, int left, int right) {
  if (left >= right) return;
  RowSpan& span = changes_.rows[row];
  span = span.empty() ? RowSpan{left, right} : RowSpan{std::min(span.left, left), std::max(span.right, right)};
}

void ConsoleModel::markAll() {
  for (int row = 0; row < kRows; ++row) markCells(row, 0, kColumns);
}

// Cleared cells take the current textAttr_, so a clear after a colour change shows the new colour.
void ConsoleModel::blank(int row, int left, int right) {
  std::fill(chars_.begin() + index(left, row), chars_.begin() + index(right, row), ' ');
  std::fill(attrs_.begin() + index(left, row), attrs_.begin() + index(right, row), textAttr_);
  markCells(row, left, right);
}

// Every cell moves up one row, so all rows are marked; scrolls counts each scroll in the record.
void ConsoleModel::scrollUp() {
  std::copy(chars_.begin() + kColumns, chars_.end(), chars_.begin());
  std::copy(attrs_.begin() + kColumns, attrs_.end(), attrs_.begin());
  blank(kRows - 1, 0, kColumns);
  markAll();
  ++changes_.scrolls;
}

// On the last row the cursor stays there and the grid scrolls instead.
void ConsoleModel::newLine() {
  if (++row_ >= kRows) {
    row_ = kRows - 1;
    scrollUp();
  }
}

// Bytes act in order and the front end is flushed once at the end. Writing into column 80 leaves
// column_ at kColumns, and the wrap happens only when the next printable byte arrives. A line feed
// at that point makes one new row, not two. A backspace there moves to column 80 and blanks it.
void ConsoleModel::writeBuffer(std::string_view bytes) {
  frontEnd_.ensureCreated();
  int startColumn = column_, startRow = row_;
  for (char c : bytes) {
    auto byte = static_cast<uint8_t>(c);
    if (byte == kBell) {
      frontEnd_.bell();
    } else if (byte == kBackspace) {
      if (column_ > 0) {
        --column_;
        blank(row_, column_, column_ + 1);
      }
    } else if (byte == kLineFeed) {
      newLine();
      column_ = 0;
    } else if (byte == kCarriageReturn) {
      column_ = 0;
    } else if (byte >= 32) {
      if (column_ == kColumns) {
        column_ = 0;
        newLine();
      }
      chars_[index(column_, row_)] = byte;
      attrs_[index(column_, row_)] = textAttr_;
      markCells(row_, column_, column_ + 1);
      ++column_;
    }
  }
  // cursorMoved is set only when the position differs from where the write began.
  if (column_ != startColumn || row_ != startRow) changes_.cursorMoved = true;
  frontEnd_.flush();
}

// Positions are clamped to the grid: (200, 99) becomes column 80, row 25, and (0, 0) becomes
// column 1, row 1. Unlike the drawing calls, it neither ensures the window nor flushes.
void ConsoleModel::gotoXY(int column, int row) {
  column_ = std::clamp(column, 1, kColumns) - 1;
  row_ = std::clamp(row, 1, kRows) - 1;
  changes_.cursorMoved = true;
}

void ConsoleModel::clearScreen() {
  frontEnd_.ensureCreated();
  for (int row = 0; row < kRows; ++row) blank(row, 0, kColumns);
  column_ = row_ = 0;
  changes_.cursorMoved = true;
  frontEnd_.flush();
}

void ConsoleModel::clearEndOfLine() {
  frontEnd_.ensureCreated();
  // At column 81 there is nothing left on the row to clear.
  if (column_ < kColumns) blank(row_, column_, kColumns);
  frontEnd_.flush();
}

void ConsoleModel::setTextColor(int colour) {
  frontEnd_.ensureCreated();
  // Replaces the low nibble, the text colour: 0x23 keeps only its 3.
  if (!video_.fixedColours) textAttr_ = static_cast<uint8_t>((textAttr_ & 0xF0) | (colour & 0x0F));
}

void ConsoleModel::setTextBackground(int colour) {
  frontEnd_.ensureCreated();
  // Replaces the high nibble: 17 * 16 is 0x110, which masks to 0x10, the same as 1.
  if (!video_.fixedColours) textAttr_ = static_cast<uint8_t>((textAttr_ & 0x0F) | ((colour * 16) & 0xF0));
}

uint8_t ConsoleModel::screenCharAt(int column, int row) const {
  // Outside the grid the call returns 0 rather than reading outside the arrays.
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return 0;
  return chars_[index(column - 1, row - 1)];
}

uint8_t ConsoleModel::screenAttrAt(int column, int row) const {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return 0;
  return attrs_[index(column - 1, row - 1)];
}

// Trailing blanks of each row are trimmed and each row ends in '\n', so an empty grid gives 25
// newlines.
std::string ConsoleModel::screenText() const {
  std::string text;
  for (int row = 0; row < kRows; ++row) {
    std::string_view line(reinterpret_cast<const char*>(chars_.data() + index(0, row)), kColumns);
    size_t end = line.find_last_not_of(' ');
    text.append(line.substr(0, end == std::string_view::npos ? 0 : end + 1));
    text.push_back('\n');
  }
  return text;
}

void ConsoleModel::setWindowTitle(std::string_view title) {
  // Longer titles are cut to kMaxTitle characters before the front end hears of them.
  title_ = title.substr(0, kMaxTitle);
  frontEnd_.titleChanged(title_);
}

void ConsoleModel::copyToClipboard(std::string_view text) {
  // Kept only up to the first zero byte.
  clipboard_ = text.substr(0, text.find('\0'));
  frontEnd_.clipboardChanged(clipboard_);
}

// The capacity counts one byte left free, so at most capacity - 1 characters come back: 5 gives
// "abcd". Text from the front end's clipboard is used when it offers any; otherwise the model's
// own copy is used.
std::string ConsoleModel::pasteFromClipboard(int capacity) const {
  if (capacity < 1) return {};
  std::optional<std::string> system = frontEnd_.clipboardText();
  std::string_view text = system ? std::string_view(*system) : std::string_view(clipboard_);
  return std::string(text.substr(0, text.find('\0')).substr(0, static_cast<size_t>(capacity) - 1));
}

bool ConsoleModel::keyPressed() {
  frontEnd_.ensureCreated();
  return !keys_.empty();
}

bool ConsoleModel::loadPicture(FileSystem& files, std::string_view path) {
  std::optional<BmpPicture> loaded = loadBmp(files, path);
  // On failure the earlier picture and its position are kept.
  if (!loaded) return false;
  picture_ = std::move(loaded);
  // Not drawn yet: it shows at the next repaint or drawPicture.
  pictureX_ = pictureY_ = 0;
  return true;
}

void ConsoleModel::drawPicture(int x, int y) {
  // With no picture loaded nothing is recorded and the front end is not flushed.
  if (!picture_) return;
  pictureX_ = x;
  pictureY_ = y;
  changes_.picture = true;
  frontEnd_.flush();
}

void ConsoleModel::clearPicture() {
  picture_.reset();
  changes_.picture = true;
  // Every row is marked so that the text under the picture is drawn again.
  markAll();
  frontEnd_.flush();
}

void ConsoleModel::loadLowVisionSettings(const Settings& settings) {
  loadLowVisionSettings(readLowVisionSettings(settings));
}

void ConsoleModel::loadLowVisionSettings(const LowVisionSettings& settings) {
  // The window is ensured only when a magnifier factor is set.
  if (settings.factor != 0) frontEnd_.ensureCreated();
  magnifier_.configure(settings);
  // Set to 0 by a later speech start, the magnifier goes off rather than
  // dividing the window by a zero factor.
  if (!magnifier_.on() && strip_) repaintConsole();
}

void ConsoleModel::drawMagnifiedLine(std::string_view text, int position) {
  // No strip comes back while the magnifier is off, and the previous strip, if any, stays.
  std::optional<MagnifierStrip> strip = magnifier_.strip(text, position);
  if (!strip) return;
  strip_ = std::move(strip);
  changes_.magnifier = true;
  frontEnd_.flush();
}

void ConsoleModel::repaintConsole() {
  if (strip_) {
    strip_.reset();
    changes_.magnifier = true;
  }
  // Every row is redrawn whether or not a strip was showing.
  markAll();
  frontEnd_.flush();
}

// Resets the record as it returns it, so each change is reported once.
ConsoleChanges ConsoleModel::takeChanges() { return std::exchange(changes_, ConsoleChanges{}); }

}  // namespace tamiral
