/*
 * Translates what a Braille display reports into console keys, and sends the console's cursor row
 * to the display as cells. consoleKeyOf maps each input kind to a braille::Key, using a small
 * table for named keys and braille::chordKey for dots and typed characters. BrailleMirror owns the
 * display: showRow remembers the last row it sent in shown_ and skips repeats, while takeKeys
 * drains the display's pending inputs through consoleKeyOf into a KeyBuffer.
 */
#include "console/braille_mirror.h"

namespace tamiral {

namespace {

struct NamedKeyCode {
  BrailleNamedKey key;
  braille::Key code;
};

// Searched from the start by consoleKeyOf; a named key with no entry here gives no console key.
constexpr NamedKeyCode kNamedKeys[] = {
    {BrailleNamedKey::kHome, {0, 71}},    {BrailleNamedKey::kEnd, {0, 79}},       {BrailleNamedKey::kEnter, {13, 0}},
    {BrailleNamedKey::kBackspace, {8, 0}}, {BrailleNamedKey::kEscape, {27, 0}},   {BrailleNamedKey::kTab, {9, 0}},
    {BrailleNamedKey::kLeft, {0, 75}},    {BrailleNamedKey::kRight, {0, 77}},     {BrailleNamedKey::kUp, {0, 72}},
    {BrailleNamedKey::kDown, {0, 80}},    {BrailleNamedKey::kPageUp, {0, 73}},    {BrailleNamedKey::kPageDown, {0, 81}},
    {BrailleNamedKey::kInsert, {0, 82}},  {BrailleNamedKey::kDelete, {0, 83}},
};

}  // namespace

std::optional<braille::Key> consoleKeyOf(const BrailleInput& input) {
  using Kind = BrailleInput::Kind;
  switch (input.kind) {
    case Kind::kLineUp: return braille::Key{0, 72};
    case Kind::kLineDown: return braille::Key{0, 80};
    case Kind::kRoute: return braille::Key{13, 0};
    case Kind::kNamedKey:
      // The enum value arrives as a plain number in input.value, so it is compared after a cast.
      for (const NamedKeyCode& named : kNamedKeys)
        if (static_cast<uint32_t>(named.key) == input.value) return named.code;
      return std::nullopt;
    case Kind::kDots: return braille::chordKey(static_cast<uint16_t>(input.value));
    case Kind::kCharacter:
      // The display's driver made a character of the dots: back to the dots,
      // so the console's own chord table decides.
      if (input.value == ' ') return braille::chordKey(braille::kSpaceBar);
      // A character with no dot pattern, such as the 0x20AC case in the tests, gives no key and is
      // dropped.
      if (std::optional<uint8_t> dots = braille::dotsOfNabcc(input.value)) return braille::chordKey(*dots);
      return std::nullopt;
  }
  // Reached only when kind holds a value outside the enumerators.
  return std::nullopt;
}

void BrailleMirror::showRow(std::string_view row) {
  // shown_ starts empty, so the first call always writes, even for a blank row.
  if (shown_ && *shown_ == row) return;
  shown_ = std::string(row);
  display_->writeCells(braille::rowCells(row, display_->cellCount()));
}

void BrailleMirror::takeKeys(KeyBuffer& keys) {
  for (const BrailleInput& input : display_->readInputs()) {
    std::optional<braille::Key> key = consoleKeyOf(input);
    if (!key) continue;
    // A zero byte marks an extended key, so Home, {0, 71}, queues extended code 71, while Enter,
    // {13, 0}, queues byte 13.
    if (key->byte == 0)
      keys.pushExtended(key->extended);
    else
      keys.push(key->byte);
  }
}

}  // namespace tamiral
