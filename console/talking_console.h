// The one door between the engine and command handlers on one side and the
// console, keyboard, settings and voice on the other: every narrow part of
// console/console_parts.h, and the operations that join them. A pending key
// press always cuts speech and stays queued for the next reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console_parts.h"

namespace tamiral {

class TalkingConsole : public ConsoleWindow,
                       public ScreenOutput,
                       public KeyInput,
                       public SettingsSource,
                       public SpeechOutput {
 public:
  // Screen review until Esc, the cursor as it was afterwards; a console
  // without a grid has nothing to review and beeps.
  virtual void screenReview() { playBeep(); }

  // readConsoleLine for consoles whose keys are all a reader needs: Enter
  // ends, Backspace rubs out, extended keys are skipped whole, and
  // capacity - 2 characters at most are kept and, unless echo is off,
  // echoed. The line end is always written.
  std::string readEchoedLine(int capacity, bool echo = true);

  // Written, then spoken.
  void writeAndSpeak(std::string_view text);
  // Written with a line end, then spoken: how every handler reports a message.
  void writeLineAndSpeak(std::string_view text);
  void writeNumberAndSpeak(int64_t number);
  // Returns when speech has ended or a key has cut it (the key stays queued).
  void waitWhileSpeaking();
};

}  // namespace tamiral
