/*
 * Turns a console row of Windows-1252 text into display cells, and chords typed on the display
 * into keys. Translator walks the row once with an index, choosing per character between plain
 * copying, capital signs, number sequences, numbered brackets, the backquote forms and the
 * punctuation table; each branch advances the index itself. rowCells cuts the row, translates it
 * and maps each resulting character through mapChar and nabccDots to a cell byte. chordKey,
 * chordChar and dotsOfNabcc work the other way, from key bits or a computer-code character to a
 * key or dots.
 */
#include "console/braille.h"

#include <array>
#include <utility>

namespace tamiral {
namespace braille {

namespace {

using namespace std::string_view_literals;

// Bytes 0xE0 and above count as small letters, and 0xC0..0xDE except 0xD7 as capitals; small sets
// bit 5, which moves 'A' to 'a' and 0xC0..0xDE onto 0xE0..0xFE.
bool isSmall(uint8_t c) { return (c >= 'a' && c <= 'z') || c >= 0xE0; }
bool isCapital(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7); }
bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }
char small(uint8_t c) { return static_cast<char>(c | 0x20); }
// Past the end this gives 0, which is no letter, digit or sign, so lookahead and counting loops
// stop there without a bounds check.
uint8_t at(std::string_view text, size_t i) { return i < text.size() ? static_cast<uint8_t>(text[i]) : 0; }

// Digits in the lower half of the cell, for ordinals and fractions.
char lowered(uint8_t digit) { return "},;:/?!=\"*"[digit - '0']; }
// Digits as the letters a-j, which the number sign turns into digits.
char upper(uint8_t digit) { return digit == '0' ? 'j' : static_cast<char>('a' + digit - '1'); }

// from is a set of characters: any one of them selects to.
struct Replacement {
  std::string_view from;  // characters that give it
  std::string_view to;
};

// After "`": the mathematical signs.
constexpr Replacement kMathSigns[] = {
    {"\"", "\xFC\xFC"}, {"%", "_}}"},           {"'", "\xFC"},       {"(", "\xEA"},     {")", "\xE3"},
    {"*xX\xD7", "\xD7"}, {"+", "+"},            {"-", "-"},          {".", "."},        {"/:", "\xF7"},
    {"=", "="},          {"Ee", "\x80" "e"},    {"Oo", "\xB0"},      {"[", "\xE1"},     {"\\", "\xE2"},
    {"]", "\xFA"},       {"^", "\xE5"},         {"_\xF7", "~\xF7"},  {"{", "~l"},       {"}", "_,"},
};

// Every other character that is not shown as itself.
constexpr Replacement kPunctuation[] = {
    {"\"\x93\x94", "\""}, {"%", "_}"},         {"(", "(."},         {")", "\\)"},      {"/", "\\,"},
    {"[", "[."},          {"\\", "~."},        {"]", "\\]"},        {"\x80", "\x80" "e"}, {"\x85", "..."},
    {"\x89", "_}}"},      {"\x91\x92", "$\""}, {"\x95", "\xF5o"},   {"\x96\x97\xAD", "--"}, {"\x9C", "oe"},
    {"\xA7", "ss"},       {"\xAB\xBB", "\\\""}, {"\xB2", "\xE5#b"}, {"\xB3", "\xE5#c"}, {"\xB9", "\xE5#a"},
    {"\xBC", "#,d"},      {"\xBD", "#,b"},     {"\xBE", "#:d"},     {"\xDF", "\xAC" "b"},
};

// Linear scan; the first entry whose set holds c wins.
template <size_t N>
std::optional<std::string_view> replacement(const Replacement (&table)[N], uint8_t c) {
  for (const Replacement& r : table)
    if (r.from.find(static_cast<char>(c)) != std::string_view::npos) return r.to;
  return std::nullopt;
}

// Holds the row, the output built so far, and the index i_, which only moves forward.
class Translator {
 public:
  explicit Translator(std::string_view row) : row_(row), closing_(row.size(), false) {}
  std::string run();

 private:
  uint8_t at(size_t i) const { return braille::at(row_, i); }
  void capitals();
  void number();
  bool ordinal(size_t digitsEnd);
  bool numberBracket();
  bool afterBackquote();
  size_t digitsBefore(size_t i) const;
  size_t digitsFrom(size_t i) const;

  std::string_view row_;
  // Indexed like row_; numberBracket marks a closing bracket's position ahead of time so run
  // writes the closing sign when the index reaches it.
  std::vector<bool> closing_;  // brackets that close a numbered bracket
  std::string out_;
  size_t i_ = 0;
};

std::string Translator::run() {
  while (i_ < row_.size()) {
    uint8_t c = at(i_);
    // Checked before everything else, so a marked ")" or "]" is not taken as punctuation.
    if (closing_[i_]) {
      out_ += c == ')' ? "\xE3" : "\xFA";
      ++i_;
    } else if (isSmall(c) || c == '-') {
      out_ += static_cast<char>(c);
      ++i_;
    } else if (isCapital(c)) {
      capitals();
    } else if (isDigit(c)) {
      number();
    } else if (!numberBracket() && !afterBackquote()) {
      if (std::optional<std::string_view> r = replacement(kPunctuation, c))
        out_ += *r;
      else
        out_ += static_cast<char>(c);
      ++i_;
    }
  }
  return out_;
}

// A run of capitals takes a double sign and ends with "~" before a small
// letter; a single capital takes one sign.
void Translator::capitals() {
  // A capital followed by anything but a capital, including the row's end, is single: "Casa" gives
  // "{casa".
  if (!isCapital(at(i_ + 1))) {
    out_ += '{';
    out_ += small(at(i_++));
    return;
  }
  out_ += "{{";
  while (i_ < row_.size() && isCapital(at(i_))) out_ += small(at(i_++));
  // "ABc" gives "{{ab~c"; a run ending in a digit, a blank or the row's end gets no "~".
  if (i_ < row_.size() && isSmall(at(i_))) out_ += '~';
}

size_t Translator::digitsBefore(size_t i) const {
  size_t count = 0;
  while (i > count && isDigit(at(i - count - 1))) ++count;
  return count;
}

size_t Translator::digitsFrom(size_t i) const {
  size_t count = 0;
  while (isDigit(at(i + count))) ++count;
  return count;
}

// digitsEnd is just past the digit run at i_. On a matching suffix the digits are written lowered,
// the suffix's replacement follows and i_ moves past both; otherwise nothing is written and i_
// stays.
bool Translator::ordinal(size_t digitsEnd) {
  static constexpr Replacement kSuffixes[] = {
      {"\xAA", "a"}, {"\xBA", "o"}, {"as.", "as"}, {"os.", "os"}, {"a.", "a"}, {"o.", "o"}};
  std::string_view rest = row_.substr(digitsEnd);
  for (const Replacement& suffix : kSuffixes) {
    if (!rest.starts_with(suffix.from)) continue;
    for (size_t k = i_; k < digitsEnd; ++k) out_ += lowered(at(k));
    out_ += suffix.to;
    i_ = digitsEnd + suffix.from.size();
    return true;
  }
  return false;
}

// A decimal point between short digit runs repeats the number sign, so
// "1.5" is not read as one number of two digits.
void Translator::number() {
  // Written before ordinal is tried, so an ordinal also starts with the number sign.
  out_ += '#';
  if (ordinal(i_ + digitsFrom(i_))) return;
  for (; i_ < row_.size(); ++i_) {
    uint8_t c = at(i_);
    if (isDigit(c)) {
      out_ += upper(c);
    } else if (c == ',' || c == '$') {
      out_ += static_cast<char>(c);
    } else if (c == '.') {
      out_ += '.';
      size_t after = digitsFrom(i_ + 1);
      // "1.5" has one digit before and one after, giving "#a.#e"; "1.250" has three after and
      // stays one number, "#a.bej".
      if (after > 0 && after < 3 && digitsBefore(i_) < 3) out_ += '#';
    } else {
      // break leaves i_ on the first character that is not part of the number.
      break;
    }
  }
  // A letter a-j would read as a digit: "~" ends the number first.
  if (at(i_) >= 'a' && at(i_) <= 'j') out_ += '~';
}

// "(" or "[" before a digit whose closing bracket follows a digit.
bool Translator::numberBracket() {
  uint8_t c = at(i_);
  if ((c != '(' && c != '[') || !isDigit(at(i_ + 1))) return false;
  // find takes the first matching closing bracket after the opening one; for "(12)" it marks
  // position 3.
  size_t close = row_.find(c == '(' ? ')' : ']', i_ + 1);
  if (close == std::string_view::npos || !isDigit(at(close - 1))) return false;
  out_ += c == '(' ? "\xEA" : "\xE1";
  closing_[close] = true;
  ++i_;
  return true;
}

// "`" and digits: a fraction, numerator lowered; "`" and a sign: a
// mathematical sign.
bool Translator::afterBackquote() {
  // A "`" at the row's end takes the punctuation path.
  if (at(i_) != '`' || i_ + 1 >= row_.size()) return false;
  uint8_t next = at(i_ + 1);
  if (isDigit(next)) {
    out_ += '#';
    // Numerator digits are lowered; a "/" counts only when a digit follows, and the denominator
    // digits are then copied as they are.
    for (++i_; isDigit(at(i_)); ++i_) out_ += lowered(at(i_));
    if (at(i_) == '/' && isDigit(at(i_ + 1)))
      for (++i_; isDigit(at(i_)); ++i_) out_ += static_cast<char>(at(i_));
    return true;
  }
  std::optional<std::string_view> sign = replacement(kMathSigns, next);
  // A "`" before a character no kMathSigns entry holds returns false and is handled as
  // punctuation.
  if (!sign) return false;
  out_ += *sign;
  // Consumes both the "`" and the sign character.
  i_ += 2;
  return true;
}

// The character map: Windows-1252 byte to computer-code character, for the
// bytes that are not shown as themselves.
constexpr std::pair<uint8_t, uint8_t> kMap[] = {
    {8, 32},    {15, 46},   {33, 54},   {34, 56},   {36, 59},   {40, 60},   {41, 62},   {42, 57},   {43, 54},
    {44, 49},   {46, 39},   {47, 52},   {48, 106},  {49, 97},   {50, 98},   {51, 99},   {52, 100},  {53, 101},
    {54, 102},  {55, 103},  {56, 104},  {57, 105},  {58, 51},   {59, 50},   {60, 123},  {61, 55},   {62, 111},
    {63, 53},   {64, 58},   {91, 40},   {92, 44},   {93, 41},   {94, 96},   {96, 44},   {123, 46},  {124, 95},
    {125, 48},  {126, 34},  {128, 64},  {129, 92},  {130, 61},  {131, 42},  {132, 62},  {133, 36},  {135, 38},
    {136, 60},  {138, 33},  {139, 125}, {141, 37},  {145, 56},  {146, 56},  {147, 63},  {148, 91},  {149, 39},
    {151, 58},  {160, 40},  {161, 54},  {162, 43},  {163, 41},  {166, 95},  {168, 32},  {170, 97},  {171, 56},
    {172, 94},  {176, 48},  {178, 98},  {179, 99},  {180, 57},  {185, 97},  {186, 79},  {187, 56},  {191, 53},
    {192, 36},  {193, 40},  {194, 42},  {195, 51},  {196, 62},  {197, 42},  {198, 62},  {199, 38},  {200, 33},
    {201, 61},  {202, 60},  {203, 36},  {204, 47},  {205, 39},  {206, 37},  {207, 93},  {209, 125}, {210, 43},
    {211, 63},  {212, 91},  {213, 91},  {215, 56},  {217, 41},  {218, 41},  {219, 58},  {220, 92},  {224, 36},
    {225, 40},  {226, 42},  {227, 62},  {228, 62},  {229, 42},  {230, 62},  {231, 38},  {232, 33},  {233, 61},
    {234, 60},  {235, 36},  {236, 47},  {237, 47},  {238, 37},  {239, 125}, {241, 125}, {242, 43},  {243, 43},
    {244, 63},  {245, 91},  {246, 91},  {247, 52},  {249, 41},  {250, 41},  {251, 58},  {252, 92},  {253, 44},
    {255, 52},
};

// Dots of the computer code from the blank (32) to "?" (63), and of "`"
// to DEL (96..127); 64..94 are 96..126 with dot 7, and "_" has dots 4 5 6.
constexpr std::array<uint8_t, 32> kPunctuationDots = {
    0x00, 0x2E, 0x10, 0x3C, 0x2B, 0x29, 0x2F, 0x04,  //   ! " # $ % & '
    0x37, 0x3E, 0x21, 0x2C, 0x20, 0x24, 0x28, 0x0C,  // ( ) * + , - . /
    0x34, 0x02, 0x06, 0x12, 0x32, 0x22, 0x16, 0x36,  // 0 1 2 3 4 5 6 7
    0x26, 0x14, 0x31, 0x30, 0x23, 0x3F, 0x1C, 0x39,  // 8 9 : ; < = > ?
};
constexpr std::array<uint8_t, 32> kLetterDots = {
    0x08, 0x01, 0x03, 0x09, 0x19, 0x11, 0x0B, 0x1B,  // ` a b c d e f g
    0x13, 0x0A, 0x1A, 0x05, 0x07, 0x0D, 0x1D, 0x15,  // h i j k l m n o
    0x0F, 0x1F, 0x17, 0x0E, 0x1E, 0x25, 0x27, 0x3A,  // p q r s t u v w
    0x2D, 0x3D, 0x35, 0x2A, 0x33, 0x3B, 0x18, 0x00,  // x y z { | } ~ DEL
};

constexpr uint8_t kUnderscoreDots = 0x38;

// The braille keyboard's characters for the chords 0..63.
constexpr std::string_view kChordChars =
    " a,b'k;l^cif\xEDmsp~e:h*o!r\xAC" "dj" "g\xE3ntq\xFD\xE2?\xEA-u\"v{\xEE\xF5\xE0\xF3x\xE8\xE7$\xFB\xFF\xFC}z=\xE1_\xF4w\xEF#y\xFA\xE9";

}  // namespace

std::string translate(std::string_view row) { return Translator(row).run(); }

uint8_t mapChar(uint8_t c) {
  // Control bytes become 0, which nabccDots shows as a blank cell; 0, 8 and 15 lie outside these
  // ranges.
  if ((c >= 1 && c <= 7) || (c >= 9 && c <= 14) || (c >= 16 && c <= 31)) return 0;
  // Linear search of kMap; bytes it does not list are shown as themselves.
  for (auto [from, to] : kMap)
    if (from == c) return to;
  return c;
}

uint8_t nabccDots(uint8_t c) {
  if (c < 32 || c >= 128) return 0;
  if (c < 64) return kPunctuationDots[c - 32];
  if (c == '_') return kUnderscoreDots;
  // Only the low five bits index kLetterDots, so 'A' (65) and 'a' (97) both read entry 1 and share
  // a cell.
  return kLetterDots[c & 0x1F];
}

uint8_t cellOf(uint8_t c) { return nabccDots(mapChar(c)); }

std::vector<uint8_t> rowCells(std::string_view row, int cellCount) {
  if (cellCount <= 0) return {};
  // find gives npos when there is no zero byte, so the min then cuts at 80 characters.
  std::string_view text = row.substr(0, std::min(row.find('\0'), size_t{80}));
  std::string translated = translate(text);
  // The resize only lengthens; a translation longer than cellCount keeps its extra characters and
  // the loop below reads just the first cellCount.
  translated.resize(std::max(translated.size(), static_cast<size_t>(cellCount)), ' ');
  std::vector<uint8_t> cells(static_cast<size_t>(cellCount));
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = cellOf(static_cast<uint8_t>(translated[i]));
  return cells;
}

uint8_t chordChar(int chord) {
  // These two chords override their table entries, which chordTableChar still returns.
  if (chord == 4) return '.';
  if (chord == 49) return '@';
  return chordTableChar(chord);
}

// Masking keeps any int chord within 0..63.
uint8_t chordTableChar(int chord) { return static_cast<uint8_t>(kChordChars[static_cast<size_t>(chord & 63)]); }

std::optional<Key> chordKey(uint16_t bits) {
  // dots holds dots 1-6 only; dots 7 and 8 count solely through the exact comparisons below.
  uint8_t dots = bits & 0x3F;
  // Exact equality: dot 7 pressed with other dots is not Backspace but falls through to the dots.
  if (bits == kDot7) return Key{8, 0};
  if (bits == kDot8) return Key{13, 0};
  if (bits == (kDot7 | kDot8)) return Key{27, 0};
  if (bits == kSpaceBar) return Key{' ', 0};
  // A side key wins over any dots or space bar pressed with it.
  if (bits & kLeftOfSpace) return Key{0, 71};
  if (bits & kRightOfSpace) return Key{0, 79};
  // Space bar with dots gives the chord's character cut to its low five bits, e.g. 'b' (98)
  // becomes 2.
  if ((bits & kSpaceBar) && dots) return Key{static_cast<uint8_t>(chordChar(dots) & 31), 0};
  if (dots) return Key{chordChar(dots), 0};
  // Bits with no dots 1-6 left, such as dots 7 and 8 with the space bar, give nothing.
  return std::nullopt;
}

std::optional<uint8_t> dotsOfNabcc(uint32_t character) {
  // The blank and bytes outside 33..126 have no entry.
  if (character == ' ' || character < 32 || character >= 127) return std::nullopt;
  uint8_t c = static_cast<uint8_t>(character);
  uint8_t dots = nabccDots(c);
  // 64..94, "@" through "^", are the codes that carry dot 7; "_" (95) and the small letters do
  // not.
  bool withDot7 = c >= 64 && c < 95;
  return static_cast<uint8_t>(dots | (withDot7 ? kDot7 : 0));
}

}  // namespace braille
}  // namespace tamiral
