/*
 * Out-of-line members of the console parts and of TalkingConsole: an event loop made on demand, a
 * plain line read standing in for field editing, a load check for pictures, and the
 * write-then-speak helpers built on the parts' virtual calls.
 */
#include "console/talking_console.h"

#include <algorithm>

#include "console/bmp_picture.h"
#include "text/text.h"

namespace tamiral {

// An injected loop wins; otherwise one is made on the first call and kept.
EventLoop& ConsoleWindow::eventLoop() {
  if (loop_) return *loop_;
  if (!ownLoop_) ownLoop_ = makeEventLoop();
  return *ownLoop_;
}

uint8_t KeyInput::editField(std::string& field, int, int, int, int maxLength) {
  // Ignores the position arguments; the + 2 offsets readEchoedLine's capacity - 2 limit, so up to
  // maxLength characters fit. Always reports Enter (13).
  field = readConsoleLine(std::clamp(maxLength, 0, 2048) + 2);
  return 13;
}

// Reports only whether the file loads as a BMP; the loaded picture is discarded.
bool ScreenOutput::loadPicture(FileSystem& files, std::string_view path) { return loadBmp(files, path).has_value(); }

std::string TalkingConsole::readEchoedLine(int capacity, bool echo) {
  constexpr uint8_t kEnter = 13, kBackspace = 8;
  std::string line;
  for (uint8_t key; (key = readKey()) != kEnter;) {
    // A 0 prefixes an extended key, whose second byte is read and dropped.
    if (key == 0) {
      readKey();
    } else if (key == kBackspace) {
      if (line.empty()) continue;
      line.pop_back();
      if (echo) writeText("\b");
    } else if (key >= 32 && static_cast<int>(line.size()) < capacity - 2) {
      line += static_cast<char>(key);
      if (echo) writeText(std::string_view(&line.back(), 1));
    }
  }
  writeLine("");
  return line;
}

void TalkingConsole::writeAndSpeak(std::string_view text) {
  writeText(text);
  speak(text);
}

void TalkingConsole::writeLineAndSpeak(std::string_view text) {
  writeAndSpeak(text);
  writeLine("");
}

void TalkingConsole::writeNumberAndSpeak(int64_t number) { writeAndSpeak(decimal(number)); }

void TalkingConsole::waitWhileSpeaking() {
  while (isSpeaking()) delayMs(10);
}

}  // namespace tamiral
