// A refreshable Braille display, reached through the system's display
// service. It shows one row of cells and reports the display's own keys; a
// program without a display (no service, no display behind it, or a display
// of no cells) simply has none, and nothing is said about it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tamiral {

// Keys of the display that are not typed characters.
enum class BrailleNamedKey { kHome, kEnd, kEnter, kBackspace, kEscape, kTab, kLeft, kRight, kUp, kDown,
                             kPageUp, kPageDown, kInsert, kDelete };

struct BrailleInput {
  enum class Kind {
    kLineUp,     // the display asks for the previous line
    kLineDown,   // ... the next line
    kRoute,      // a routing key over a cell; value: the cell, from 0
    kNamedKey,   // value: a BrailleNamedKey
    kCharacter,  // a character typed with the dot keys; value: its code point
    kDots,       // dots typed as they are; value: dots 1-8 in bits 0-7, the space bar in bit 15
  };
  Kind kind = Kind::kLineUp;
  uint32_t value = 0;
  bool operator==(const BrailleInput&) const = default;
};

class BrailleDisplay {
 public:
  virtual ~BrailleDisplay() = default;
  virtual int cellCount() = 0;
  // One byte per cell, dot 1 in bit 0; shorter rows are padded with blanks.
  virtual void writeCells(const std::vector<uint8_t>& cells) = 0;
  // Readable while keys wait; -1 once the display is gone.
  virtual int keyDescriptor() = 0;
  // The keys that wait, without blocking. Once the service has gone away,
  // nothing more comes and keyDescriptor is -1.
  virtual std::vector<BrailleInput> readInputs() = 0;
};

struct BrailleConnection {
  std::string host;  // empty: the service's default (or $BRLAPI_HOST)
  int tty = -1;      // the terminal the display follows; -1: the service finds it
};

// Nothing when there is no service, no display, or a display of no cells.
std::unique_ptr<BrailleDisplay> openBrailleDisplay(const BrailleConnection& connection = {});

}  // namespace tamiral
