/*
 * Turns Windows virtual-key codes, Unicode characters and accent characters into X keysyms, with
 * no state kept between calls. A virtual key is first tried against four arithmetic ranges
 * (digits, letters, keypad digits, function keys), and only then against a linear search of the
 * table. A character takes its Latin-1 keysym or one from the Unicode keysym range. An accent goes
 * through a fixed switch. Virtual keys and accents give 0 where no keysym fits.
 */
#include "platform/linux/x11_keysyms.h"

#include <X11/keysym.h>

namespace tamiral {

namespace {

struct KeyPair {
  int virtualKey;
  uint32_t keysym;
};

// The keys Windows names by number; the punctuation keys (186 and up) as on
// a US keyboard, where Windows gives them these codes.
constexpr KeyPair kVirtualKeys[] = {
    {8, XK_BackSpace},     {9, XK_Tab},          {12, XK_Clear},        {13, XK_Return},
    {16, XK_Shift_L},      {17, XK_Control_L},   {18, XK_Alt_L},        {19, XK_Pause},
    {20, XK_Caps_Lock},    {27, XK_Escape},      {32, XK_space},        {33, XK_Prior},
    {34, XK_Next},         {35, XK_End},         {36, XK_Home},         {37, XK_Left},
    {38, XK_Up},           {39, XK_Right},       {40, XK_Down},         {41, XK_Select},
    {42, XK_Print},        {43, XK_Execute},     {44, XK_Print},        {45, XK_Insert},
    {46, XK_Delete},       {47, XK_Help},        {91, XK_Super_L},      {92, XK_Super_R},
    {93, XK_Menu},         {106, XK_KP_Multiply}, {107, XK_KP_Add},     {108, XK_KP_Separator},
    {109, XK_KP_Subtract}, {110, XK_KP_Decimal}, {111, XK_KP_Divide},   {144, XK_Num_Lock},
    {145, XK_Scroll_Lock}, {160, XK_Shift_L},    {161, XK_Shift_R},     {162, XK_Control_L},
    {163, XK_Control_R},   {164, XK_Alt_L},      {165, XK_Alt_R},       {186, XK_semicolon},
    {187, XK_equal},       {188, XK_comma},      {189, XK_minus},       {190, XK_period},
    {191, XK_slash},       {192, XK_grave},      {219, XK_bracketleft}, {220, XK_backslash},
    {221, XK_bracketright}, {222, XK_apostrophe},
};

}  // namespace

uint32_t keysymForVirtualKey(int virtualKey) {
  // Digit codes equal the ASCII digits, which are also their own keysyms.
  if (virtualKey >= '0' && virtualKey <= '9') return static_cast<uint32_t>(virtualKey);
  // Letter codes are upper case but map to lower-case keysyms: 'C' (67) gives 67 - 65 + XK_a, that
  // is XK_c.
  if (virtualKey >= 'A' && virtualKey <= 'Z') return static_cast<uint32_t>(virtualKey - 'A' + XK_a);
  // Keypad digits run 96..105: 99 gives XK_KP_0 + 3, that is XK_KP_3.
  if (virtualKey >= 96 && virtualKey <= 105) return static_cast<uint32_t>(XK_KP_0 + virtualKey - 96);
  // Codes 112..135 walk the contiguous F-key keysyms F1..F24: 115 gives XK_F1 + 3, that is XK_F4.
  if (virtualKey >= 112 && virtualKey <= 135) return static_cast<uint32_t>(XK_F1 + virtualKey - 112);
  // Several codes share one keysym (16 and 160 both give XK_Shift_L), so this mapping cannot be
  // reversed.
  for (const KeyPair& pair : kVirtualKeys)
    if (pair.virtualKey == virtualKey) return pair.keysym;
  return 0;
}

uint32_t keysymForCharacter(char32_t character) {
  // Printable ASCII and 0xA0..0xFF need no offset. Control characters and 0x7F..0x9F fall through
  // to the Unicode range below.
  if ((character >= 0x20 && character <= 0x7E) || (character >= 0xA0 && character <= 0xFF))
    return static_cast<uint32_t>(character);
  // A Unicode keysym is the code point plus 0x01000000: U+20AC gives 0x010020AC.
  return 0x01000000u + static_cast<uint32_t>(character);
}

uint32_t deadKeysymForAccent(char32_t accent) {
  switch (accent) {
    case U'`': return XK_dead_grave;
    case U'\u00B4': return XK_dead_acute;
    case U'^': return XK_dead_circumflex;
    case U'~': return XK_dead_tilde;
    case U'\u00A8': return XK_dead_diaeresis;
    default: return 0;
  }
}

}  // namespace tamiral
