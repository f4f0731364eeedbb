#include "console/screen_review.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "console/console_model.h"
#include "console/talking_console.h"
#include "text/text.h"

namespace tamiral {

namespace review {

bool isSeparator(uint8_t c) { return c == '!' || c == ':' || c == '?' || c == '|' || (c >= 176 && c <= 223); }

bool isWordChar(uint8_t c) { return isAsciiLetter(static_cast<char>(c)) || isDigit(static_cast<char>(c)); }

bool onlyConsonants(std::string_view text) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    char upper = static_cast<char>(c & ~0x20);
    return isAsciiLetter(c) && std::string_view("AEIOU").find(upper) == std::string_view::npos;
  });
}

}  // namespace review

namespace {

using review::isSeparator;
using review::isWordChar;

constexpr int kColumns = 80, kRows = 25;
constexpr uint8_t kEnter = 13, kEsc = 27, kBackspace = 8, kTab = 9, kCtrlC = 3, kCtrlK = 11, kCtrlL = 12;

struct Position {
  int row = 1, column = 1;
};

// A stretch of the screen to read: rows first..last, from column `from` on
// the first row to column `to` on the last.
struct Range {
  int firstRow, from, lastRow, to;
};

class Review {
 public:
  Review(TalkingConsole& console, const ConsoleModel& grid, ReviewMemory& memory, const ReviewSetting& setting)
      : console_(console), grid_(grid), memory_(memory), voiceServer_(setting.voiceServer), gone_(setting.consoleGone) {}
  void run();

 private:
  uint8_t at(int column) const { return grid_.screenCharAt(column, pos_.row); }
  uint8_t at(int column, int row) const { return grid_.screenCharAt(column, row); }
  std::string rowText(int row, int from, int to) const;
  int rowEnd(int row) const;
  std::pair<int, int> field() const;

  void show();
  void showRow(int row, int column);
  bool handleOrdinary(uint8_t key);
  void handleExtended(uint8_t code);
  void keepInside();

  void beep() { console_.playBeep(); }
  void click() { console_.playClick(); }
  void twoBeeps() {
    beep();
    beep();
  }
  void unknownKey() {
    beep();
    click();
    beep();
  }
  void dropKeys() {
    while (console_.keyPressed()) console_.readKey();
  }

  void sayCharLeft();
  void sayCharHere();
  void speakWord(int last = kColumns);
  void readRow() { readRange({pos_.row, 1, pos_.row, kColumns}, false); }
  void readRange(Range range, bool moves);
  void readingCommand(uint8_t first);
  void tab();
  void backTab();
  void wordLeft();
  void wordRight();
  void wordKey();
  void copyScreen();
  std::optional<std::string> typedSearchText();
  void search(const std::string& text);
  void askPosition();
  void firstOrLastLetter(bool last);

  TalkingConsole& console_;
  const ConsoleModel& grid_;
  ReviewMemory& memory_;
  bool voiceServer_;
  const std::function<bool()>& gone_;
  Position pos_;
};

std::string Review::rowText(int row, int from, int to) const {
  std::string text;
  for (int column = std::max(from, 1); column <= std::min(to, kColumns); ++column)
    text.push_back(static_cast<char>(at(column, row)));
  return text;
}

// The column after the row's last non-blank; 1 on a blank row.
int Review::rowEnd(int row) const {
  int column = kColumns;
  while (column >= 1 && at(column, row) == ' ') --column;
  return column + 1;
}

// The cells around the review column with its colour and no separator.
std::pair<int, int> Review::field() const {
  int column = pos_.column;
  uint8_t colour = grid_.screenAttrAt(column, pos_.row);
  auto inField = [&](int c) { return grid_.screenAttrAt(c, pos_.row) == colour && !isSeparator(at(c)); };
  int start = column, end = column;
  while (start > 1 && inField(start - 1)) --start;
  while (end < kColumns && inField(end + 1)) ++end;
  return {start, end};
}

// The strip shows the row from its first non-blank, with the review column
// marked in it.
void Review::showRow(int row, int column) {
  std::string text = rowText(row, 1, kColumns);
  size_t removed = std::min(text.find_first_not_of(' '), text.size());
  int position = column - static_cast<int>(removed);
  console_.drawMagnifiedLine(std::string_view(text).substr(removed), std::max(position, 1));
}

void Review::show() {
  console_.gotoXY(pos_.column, pos_.row);
  showRow(pos_.row, pos_.column);
}

void Review::run() {
  int savedColumn = console_.whereX(), savedRow = console_.whereY();
  pos_ = {savedRow, savedColumn};
  beep();
  while (!gone_()) {
    show();
    uint8_t key = console_.readKey();
    if (key == 0) {
      uint8_t code = console_.readKey();
      console_.stopSpeech();
      handleExtended(code);
    } else {
      console_.stopSpeech();
      if (!handleOrdinary(key)) break;
    }
    keepInside();
  }
  twoBeeps();
  console_.repaintConsole();
  console_.gotoXY(savedColumn, savedRow);
}

// False for Esc, which ends the review.
bool Review::handleOrdinary(uint8_t key) {
  switch (key) {
    case kEsc: return false;
    case kEnter:
      ++pos_.row;
      pos_.column = 1;
      click();
      break;
    case ' ': readRow(); break;
    case kBackspace: sayCharLeft(); break;
    // Shift+Tab comes as a Tab with Shift held: the keyboard never queues
    // its extended code.
    case kTab:
      if (console_.lastKeyModifiers().shift)
        backTab();
      else
        tab();
      break;
    case kCtrlK:
    case kCtrlL: console_.speak(decimal(pos_.row) + " " + decimal(pos_.column)); break;
    case kCtrlC: copyScreen(); break;
    default:
      if (isAsciiLetter(static_cast<char>(key)))
        readingCommand(key);
      else
        unknownKey();
  }
  return true;
}

void Review::handleExtended(uint8_t code) {
  switch (code) {
    case 75: sayCharLeft(); break;  // Left
    case 77: sayCharHere(); break;  // Right
    case 72:                        // Up
      if (pos_.row == 1) return beep();
      pos_ = {pos_.row - 1, 1};
      readRow();
      break;
    case 80:  // Down
      if (pos_.row == kRows) return beep();
      pos_ = {pos_.row + 1, 1};
      click();
      readRow();
      break;
    case 73:  // Page Up
      pos_ = {1, 1};
      readRow();
      break;
    case 81:  // Page Down
      pos_ = {kRows, 1};
      readRow();
      break;
    case 71: pos_.column = 1; break;                  // Home
    case 79: pos_.column = rowEnd(pos_.row); break;  // End
    case 115: wordLeft(); break;                      // Ctrl+Left
    case 116: wordRight(); break;                     // Ctrl+Right
    case 15: backTab(); break;                        // Shift+Tab
    case 59: wordKey(); break;                        // F1
    case 94: {                                        // Ctrl+F1
      auto [start, end] = field();
      readRange({pos_.row, start, pos_.row, end}, false);
      break;
    }
    case 63:  // F5
      if (std::optional<std::string> text = typedSearchText()) {
        memory_.lastSearch = *text;
        search(*text);
      }
      break;
    case 98: search(memory_.lastSearch); break;  // Ctrl+F5
    case 64: askPosition(); break;               // F6
    case 132: firstOrLastLetter(false); break;   // Ctrl+Page Up
    case 118: firstOrLastLetter(true); break;    // Ctrl+Page Down
    default: unknownKey();
  }
}

// Column 81 is the place after the last cell, where writing a full row
// leaves the cursor; beyond it the position comes back to column 80.
void Review::keepInside() {
  Position inside{std::clamp(pos_.row, 1, kRows), pos_.column < 1 ? 1 : pos_.column > 81 ? kColumns : pos_.column};
  if (inside.row == pos_.row && inside.column == pos_.column) return;
  pos_ = inside;
  beep();
  dropKeys();
}

// At a border the beep is the whole answer and the position stays.
void Review::sayCharLeft() {
  if (pos_.column <= 1) return beep();
  console_.speakChar(at(pos_.column - 1));
  --pos_.column;
}

void Review::sayCharHere() {
  if (pos_.column > kColumns) {
    beep();
    pos_.column = kColumns;
    return;
  }
  // A cell outside the grid reads as a blank.
  uint8_t c = at(pos_.column);
  console_.speakChar(c == 0 ? ' ' : c);
  ++pos_.column;
}

// The word at the review column, up to column `last`: a character and the
// word characters after it; a lone character takes the identical ones after it too, of which at
// most three are said, so a ruled line is not read out sign by sign. The
// review column ends past what was taken.
void Review::speakWord(int last) {
  int& column = pos_.column;
  while (column <= last && at(column) == ' ') ++column;
  if (column > last) return;
  std::string word(1, static_cast<char>(at(column)));
  console_.gotoXY(column, pos_.row);
  for (++column; column <= last && isWordChar(at(column)); ++column) {
    word.push_back(static_cast<char>(at(column)));
    console_.gotoXY(column, pos_.row);
  }
  if (word.size() == 1) {
    for (; column <= last && at(column) == static_cast<uint8_t>(word[0]); ++column)
      if (word.size() < 3) word.push_back(word[0]);
  }
  if (review::onlyConsonants(word))
    console_.spellText(word);
  else
    console_.speak(word);
}

// Reads row by row with a click between rows; a key press stops it. When
// the reading moves the review position, it ends where the reading got,
// or at the end of the last row read when the range ran to the row's end.
void Review::readRange(Range range, bool moves) {
  if (range.firstRow == range.lastRow && range.from > range.to) return beep();
  Position saved = pos_;
  bool stopped = false;
  int row = range.firstRow;
  for (; row <= range.lastRow && !stopped; ++row) {
    if (row > range.firstRow) {
      if (console_.keyPressed()) break;
      click();
    }
    int from = row == range.firstRow ? range.from : 1;
    int to = row == range.lastRow ? range.to : kColumns;
    pos_ = {row, from};
    showRow(row, from);
    if (voiceServer_) {
      std::string text(trimBlanks(rowText(row, from, to)));
      if (!text.empty()) console_.speak(text);
      pos_.column = to + 1;
    } else {
      for (;;) {
        while (pos_.column <= to && at(pos_.column) == ' ') ++pos_.column;
        if (pos_.column > to) break;
        if (console_.keyPressed()) {
          stopped = true;
          break;
        }
        speakWord(to);
      }
    }
    stopped = stopped || console_.keyPressed();
  }
  if (!moves) {
    pos_ = saved;
  } else if (range.to >= kColumns && !stopped) {
    pos_.column = rowEnd(pos_.row);
  }
}

void Review::readingCommand(uint8_t first) {
  uint8_t second = console_.readKey();
  if (second == 0) {
    console_.readKey();
    return unknownKey();
  }
  char a = upperPtChar(static_cast<char>(first)), b = upperPtChar(static_cast<char>(second));
  if (a == 'L') a = 'T';
  if (std::string_view("IFT").find(a) == std::string_view::npos ||
      std::string_view("CLT").find(b) == std::string_view::npos)
    return unknownKey();
  auto [start, end] = field();
  int row = pos_.row, column = pos_.column;
  switch (a * 256 + b) {
    case 'I' * 256 + 'T': return readRange({1, 1, row, column - 1}, true);
    case 'I' * 256 + 'L': return readRange({row, 1, row, column - 1}, false);
    case 'I' * 256 + 'C': return readRange({row, start, row, column}, false);
    case 'T' * 256 + 'T': return readRange({1, 1, kRows, kColumns}, true);
    case 'T' * 256 + 'L': return readRange({row, 1, row, kColumns}, false);
    case 'T' * 256 + 'C': return readRange({row, start, row, end}, false);
    case 'F' * 256 + 'T': return readRange({row, column, kRows, kColumns}, true);
    case 'F' * 256 + 'L': return readRange({row, column, row, kColumns}, false);
    case 'F' * 256 + 'C': return readRange({row, column, row, end}, false);
  }
}

// Past the row's last column, Tab stops at the end of the row's text.
void Review::tab() {
  int next = field().second + 2;
  pos_.column = next > kColumns ? rowEnd(pos_.row) : next;
  click();
}

void Review::backTab() {
  pos_.column = field().first - 2;
  click();
}

void Review::wordLeft() {
  int column = std::min(pos_.column, kColumns + 1) - 1;
  while (column >= 1 && !isWordChar(at(column))) --column;
  if (column < 1) return beep();
  while (column > 1 && isWordChar(at(column - 1))) --column;
  pos_.column = column;
  click();
}

void Review::wordRight() {
  int column = pos_.column;
  while (column <= kColumns && isWordChar(at(column))) ++column;
  while (column <= kColumns && !isWordChar(at(column))) ++column;
  if (column > kColumns) {
    beep();
    pos_.column = rowEnd(pos_.row);
    return;
  }
  pos_.column = column;
  click();
}

void Review::wordKey() {
  if (pos_.column >= kColumns) {
    click();
    pos_.column = rowEnd(pos_.row);
    return;
  }
  speakWord();
}

void Review::copyScreen() {
  std::string text;
  for (int row = 1; row <= kRows; ++row) text += rowText(row, 1, kColumns) + "\r\n";
  console_.copyToClipboard(text);
}

// Nothing when the user gives up with Esc.
std::optional<std::string> Review::typedSearchText() {
  console_.speak("Qual texto");
  std::string text;
  for (;;) {
    uint8_t key = console_.readKey();
    console_.stopSpeech();
    if (key == 0) {
      console_.readKey();
    } else if (key == kEsc) {
      return std::nullopt;
    } else if (key == kEnter) {
      return text;
    } else if (key == kBackspace) {
      if (text.empty()) continue;
      console_.playItem("_DEL");
      console_.speakChar(static_cast<uint8_t>(text.back()));
      text.pop_back();
    } else if (key >= 32) {
      text.push_back(static_cast<char>(key));
      console_.speakChar(key);
    }
  }
}

// From the cell after the review position to the end of the screen, so a
// repeated search finds the next occurrence. An empty text is never found.
void Review::search(const std::string& text) {
  for (int row = pos_.row; row <= kRows && !text.empty(); ++row) {
    int from = row == pos_.row ? pos_.column + 1 : 1;
    size_t found = rowText(row, from, kColumns).find(text);
    if (found == std::string::npos) continue;
    pos_ = {row, from + static_cast<int>(found)};
    click();
    return;
  }
  twoBeeps();
}

void Review::askPosition() {
  console_.speak("Entre linha e coluna");
  std::string digits;
  while (digits.size() < 4) {
    uint8_t key = console_.readKey();
    console_.stopSpeech();
    if (key == 0) console_.readKey();
    if (!isDigit(static_cast<char>(key))) return twoBeeps();
    console_.speakChar(key);
    digits.push_back(static_cast<char>(key));
  }
  pos_ = {std::stoi(digits.substr(0, 2)), std::stoi(digits.substr(2, 2))};
}

void Review::firstOrLastLetter(bool last) {
  auto isLetter = [](uint8_t c) { return isAsciiLetter(static_cast<char>(c)) || (c >= 0xC0 && c != 0xD7 && c != 0xF7); };
  for (int i = 0; i < kRows * kColumns; ++i) {
    int cell = last ? kRows * kColumns - 1 - i : i;
    int row = cell / kColumns + 1, column = cell % kColumns + 1;
    if (!isLetter(at(column, row))) continue;
    pos_ = {row, column};
    readRange({row, 1, row, kColumns}, false);
    return;
  }
  beep();
}

}  // namespace

void screenReview(TalkingConsole& console, const ConsoleModel& grid, ReviewMemory& memory,
                  const ReviewSetting& setting) {
  Review(console, grid, memory, setting).run();
}

}  // namespace tamiral
