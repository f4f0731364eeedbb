// The plain front end, used when there is no terminal to draw on: written
// text goes to standard output as UTF-8, keys come from standard input
// (UTF-8; a line end is Enter). Once input has ended, the next read gives
// Enter; a read after that ends the run as when the terminal closes, since
// a script still asking would only ever get Enters. Sound goes through the
// speech object.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "console/voiced_console.h"
#include "platform/std_streams.h"

namespace tamiral {

class PlainConsole : public VoicedConsole {
 public:
  // Exit status when input has ended and the script still reads: that of a
  // terminal hang-up.
  static constexpr int kInputEndedStatus = 129;
  // Runs when input has ended and the script reads once more, with the exit
  // status; it should end the process. If it returns, reads give Enter.
  using EndProgram = std::function<void(int status)>;

  PlainConsole(StdStreams& streams, Settings& settings, FileSystem& fs, EndProgram endProgram = {})
      : VoicedConsole(settings, fs), streams_(streams), endProgram_(std::move(endProgram)) {}

  void consoleInit() override {}
  void setWindowTitle(std::string_view title) override { title_ = title; }
  void restoreWindow() override {}
  void processMessages() override;
  void processAllMessages() override { processMessages(); }
  void delayMs(int milliseconds) override;
  void waitMs(int milliseconds) override;

  void writeText(std::string_view text) override;
  void writeLine(std::string_view text) override;
  void clearScreen() override {}
  void gotoXY(int, int) override {}
  int whereX() override { return 1; }
  int whereY() override { return 1; }
  void setTextColor(int) override {}
  void setTextBackground(int) override {}
  void copyToClipboard(std::string_view text) override { clipboard_ = text; }
  std::string pasteFromClipboard() override { return clipboard_; }

  bool keyPressed() override;
  uint8_t readKey() override;
  std::string readConsoleLine(int capacity) override { return readEchoedLine(capacity); }
  std::string readSecretLine(int capacity) override { return readEchoedLine(capacity, false); }
  std::string readEditedLine() override;
  // A plain line in place of the field: an empty line keeps the offered
  // text; a line that starts with the Esc byte is Esc.
  uint8_t editField(std::string& field, int x, int y, int width, int maxLength) override;
  void runEnding() override { runEnding_ = true; }

 private:
  // Sleeps only when asked to; the sound output's clock moves either way.
  void delay(int milliseconds, bool sleepForReal);
  uint8_t enterAfterInputEnded();
  // Moves whatever standard input holds into the key queue, waiting up to
  // timeoutMs for the first byte.
  void pumpInput(int timeoutMs);
  void queueInputByte(unsigned char byte);

  StdStreams& streams_;
  EndProgram endProgram_;
  bool runEnding_ = false;
  int readsAfterInputEnded_ = 0;
  std::deque<uint8_t> keys_;
  bool lastWasCarriageReturn_ = false;
  std::string title_;
  std::string clipboard_;
};

}  // namespace tamiral
