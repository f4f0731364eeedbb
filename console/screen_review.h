// Screen review: while the line editor or a menu waits, the user walks a
// reading cursor over the 80 x 25 grid and hears characters, words, fields,
// rows or the whole screen, searches for a text and copies the screen, then
// comes back exactly where they were. Everything it reads is what the grid
// holds, so it hears whatever the program wrote. Failures are only sounds:
// a beep at a border, two beeps for a search or position that went nowhere,
// beep-click-beep for a key it does not know.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tamiral {

class ConsoleModel;
class TalkingConsole;

// What outlives one review: the text the repeat-search key looks for.
struct ReviewMemory {
  std::string lastSearch;
};

struct ReviewSetting {
  // A voice server takes a row at a time; the built-in voice reads word by
  // word, so a key press stops it between words.
  bool voiceServer = false;
  // True once the console has gone: its key reads give Enter for ever, so
  // the review ends instead of waiting for an Esc that cannot come.
  std::function<bool()> consoleGone = [] { return false; };
};

// Runs one review until Esc. The console cursor and the screen are as they
// were afterwards.
void screenReview(TalkingConsole& console, const ConsoleModel& grid, ReviewMemory& memory,
                  const ReviewSetting& setting = {});

namespace review {

// Cells that end a field whatever their colour: ! : ? | and the line-drawing
// range of the old code page.
bool isSeparator(uint8_t c);
// Letters and digits, the characters a word is made of.
bool isWordChar(uint8_t c);
// Made only of consonants: said letter by letter, since no voice can say it.
bool onlyConsonants(std::string_view text);

}  // namespace review

}  // namespace tamiral
