// The talking console's operations in narrow parts, so a front end (a
// terminal, a window, a Braille display) or a test implements only what it
// takes part in: the window and its messages, screen output, keys,
// settings, speech and sound. TalkingConsole joins them all. Texts are
// Windows-1252 bytes; coordinates are 1-based on the 80 x 25 grid; colours
// index the 16-colour palette. Key bytes: an ordinary key is one byte, an
// extended key the byte 0 followed by its code.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/key_buffer.h"
#include "platform/event_loop.h"

namespace tamiral {

class FileSystem;

// The console window and its messages: every wait of the runtime is one of
// these and runs the event loop.
class ConsoleWindow {
 public:
  virtual ~ConsoleWindow() = default;
  virtual void consoleInit() = 0;
  virtual void setWindowTitle(std::string_view title) = 0;
  // Makes a hidden or minimised console visible again.
  virtual void restoreWindow() = 0;
  // Takes the console off the screen until restoreWindow; front ends that
  // cannot hide (a terminal, standard output) keep showing it.
  virtual void hideWindow() {}
  // The title set last.
  virtual std::string windowTitle() { return {}; }
  // A program started to work in takes the terminal until takeTerminalBack,
  // which draws the console again; nothing for a console that is no terminal.
  virtual void lendTerminal() {}
  virtual void takeTerminalBack() {}
  // The waits below run the console's event loop, so every source of the
  // runtime is served while the program waits.
  virtual void processMessages() = 0;
  virtual void processAllMessages() = 0;
  virtual void delayMs(int milliseconds) = 0;
  // A wait on the world outside (a program, another window): it sleeps for
  // real even when the sound output keeps time on a clock of its own, which
  // delayMs does not, so a script polling a program never spins.
  virtual void waitMs(int milliseconds) { delayMs(milliseconds); }
  // The loop every wait of this console runs; the runtime's other sources
  // (connections, children, displays) join it. A console given no loop makes
  // one of its own when first asked.
  EventLoop& eventLoop();
  void setEventLoop(EventLoop& loop) { loop_ = &loop; }

 private:
  EventLoop* loop_ = nullptr;
  std::unique_ptr<EventLoop> ownLoop_;
};

// What is written on the grid, and the clipboard.
class ScreenOutput {
 public:
  virtual ~ScreenOutput() = default;
  virtual void writeText(std::string_view text) = 0;
  virtual void writeLine(std::string_view text) = 0;
  virtual void clearScreen() = 0;
  virtual void gotoXY(int column, int row) = 0;
  virtual int whereX() = 0;
  virtual int whereY() = 0;
  virtual void setTextColor(int colour) = 0;
  virtual void setTextBackground(int colour) = 0;
  virtual void copyToClipboard(std::string_view text) = 0;
  virtual std::string pasteFromClipboard() = 0;
  // The colour byte of the next text (background * 16 + text colour), set
  // whole even when colours are fixed. The operations down to
  // repaintConsole do nothing on a console without a grid.
  virtual uint8_t textAttr() { return 0x0F; }
  virtual void setTextAttr(uint8_t) {}
  // Blanks from the cursor to the end of its row.
  virtual void clearEndOfLine() {}
  // The magnifier strip: the text around a 1-based position drawn enlarged.
  virtual void drawMagnifiedLine(std::string_view, int) {}
  // Every cell drawn again; the magnifier strip goes.
  virtual void repaintConsole() {}
  // The console picture, shown over the grid for those who can see some of
  // it. loadPicture takes only an uncompressed BMP with the 40-byte header
  // and keeps the previous picture when it fails; the picture sits at 0, 0
  // until drawPicture places it (pixels from the top left corner).
  // clearPicture removes it and shows the text underneath again. A console
  // without a grid keeps no picture but answers loadPicture as one with a
  // grid would, so a script fails or goes on alike everywhere.
  virtual bool loadPicture(FileSystem& files, std::string_view path);
  virtual void drawPicture(int, int) {}
  virtual void clearPicture() {}
};

// The keyboard and the mouse; a pending key press stays queued for the next
// reader.
class KeyInput {
 public:
  virtual ~KeyInput() = default;
  virtual bool keyPressed() = 0;
  virtual uint8_t readKey() = 0;
  // Shift, Ctrl and Alt as they were when the key readKey last gave arrived.
  virtual KeyModifiers lastKeyModifiers() { return {}; }
  // The mouse pointer in pixels from the console's top left corner, as last
  // reported; nothing when no report has come.
  struct PointerPosition {
    int x = 0, y = 0;
  };
  virtual std::optional<PointerPosition> pointerPosition() { return std::nullopt; }
  // A line typed up to Enter, echoed, not spoken; at most capacity - 2
  // characters are kept. The result holds the characters without CR LF.
  virtual std::string readConsoleLine(int capacity) = 0;
  // readConsoleLine for a password: never spoken; a console without a grid,
  // where black on black cannot hide it, writes none of it.
  virtual std::string readSecretLine(int capacity) { return readConsoleLine(capacity); }
  // A line edited with the spoken line editor; Esc gives the empty text.
  virtual std::string readEditedLine() = 0;
  // The spoken line editor on a field of the screen (column x, row y, 1-based)
  // showing width cells of at most maxLength characters. The field is edited
  // in place and loses its trailing blanks; the result is the key that ended
  // the editing: its byte, or the code of an extended key. A console without
  // a grid reads a plain line in its place, ended by Enter.
  virtual uint8_t editField(std::string& field, int x, int y, int width, int maxLength);
  // The run is ending (an error was reported, the voice could not start):
  // the reads that follow only hold its last words on screen until Enter, so
  // a console whose input has ended lets them through.
  virtual void runEnding() {}
};

// The product settings file.
class SettingsSource {
 public:
  virtual ~SettingsSource() = default;
  // The value of a key in the product settings file, empty when missing.
  virtual std::string readSetting(std::string_view section, std::string_view key) = 0;
};

// Speech and sound; a pending key press always cuts speech.
class SpeechOutput {
 public:
  virtual ~SpeechOutput() = default;
  // False when the built-in voice could not start: the user has been told
  // and has pressed Enter, and the program must end.
  virtual bool speechInit(int speed, std::string_view programSoundFolder) = 0;
  virtual void speechShutdown() = 0;
  // A new speed profile and voice server; the built-in voice keeps running.
  virtual void speechReconfigure(int speed, bool useServer, int type, int pitch, int rate, int voice) = 0;
  virtual void speak(std::string_view text) = 0;
  virtual bool isSpeaking() = 0;
  virtual void stopSpeech() = 0;
  virtual void speakChar(uint8_t code) = 0;
  virtual void spellText(std::string_view text) = 0;
  virtual void playItem(std::string_view name) = 0;
  virtual void playClick() = 0;
  virtual void playBeep() = 0;
  // A sine of that frequency for that long; returns when it has played.
  virtual void playToneWait(int, int) {}
  // A key is read, speech cut, and the key's sound played.
  virtual uint8_t readKeyAndEcho() = 0;
  // Said with the letters folder's recorded words.
  virtual void speakTime(int hours, int minutes) = 0;
  virtual void speakDate(int day, int month, int year) = 0;
  // A WAVE file, waited for unless playback is in no-wait mode; 0, -1 for a
  // missing or non-WAVE file, or the output's error code.
  virtual int playWaveFile(std::string_view name) = 0;
};

}  // namespace tamiral
