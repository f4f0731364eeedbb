// Portuguese Braille for a row of the console, and the display's keys as
// key codes. Pure functions: the display itself is platform/braille_display.h.
// Texts are Windows-1252 bytes; a cell byte has dot 1 in bit 0 up to dot 6
// in bit 5 (dots 7 and 8 are never shown).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamiral {
namespace braille {

// The row's text in Braille text: capital and number signs, lowered digits
// for ordinals and fractions, mathematical signs after "`", and the
// two-character forms of punctuation. Each resulting character is then one
// cell of the computer code (cellOf).
std::string translate(std::string_view row);

// The computer-code character a translated character is shown as.
uint8_t mapChar(uint8_t c);
// The dots of a computer-code character: a capital letter has the cells of
// its small letter; codes of 128 and above are blank.
uint8_t nabccDots(uint8_t c);
// mapChar then nabccDots.
uint8_t cellOf(uint8_t c);

// The cells for a display of `cellCount` cells: the row up to a zero byte
// (at most 80 characters) translated, padded with blanks, cut to the size.
std::vector<uint8_t> rowCells(std::string_view row, int cellCount);

// A key for the console's key buffer: a byte, or 0 and an extended code.
struct Key {
  uint8_t byte = 0;
  uint8_t extended = 0;
  bool operator==(const Key&) const = default;
};

// Bits of a chord typed on the display: dots 1-8 in bits 0-7, the keys left
// and right of the space bar in bits 8 and 9, the space bar in bit 15.
inline constexpr uint16_t kDot7 = 0x40, kDot8 = 0x80, kLeftOfSpace = 0x100, kRightOfSpace = 0x200,
                          kSpaceBar = 0x8000;

// The key a chord gives: dot 7 Backspace, dot 8 Enter, both Esc, the space
// bar a blank, the keys beside it Home and End, the space bar with dots a
// control character, dots alone their character of the braille keyboard
// table (with "." for dot 3 and "@" for dots 1 5 6). Nothing for no dots.
std::optional<Key> chordKey(uint16_t bits);

// The character of the braille keyboard for a six-dot chord (0..63), as the
// display types it ("." for dot 3, "@" for dots 1 5 6).
uint8_t chordChar(int chord);
// The same from the keyboard's table as it stands ("'" for dot 3, "\xFB" for
// dots 1 5 6), which the window's braille keyboard uses.
uint8_t chordTableChar(int chord);

// The dots the display's driver typed to make this character of its
// computer-code text table (capital letters and @ [ \ ] ^ carry dot 7);
// nothing for a character the table does not have.
std::optional<uint8_t> dotsOfNabcc(uint32_t character);

}  // namespace braille
}  // namespace tamiral
