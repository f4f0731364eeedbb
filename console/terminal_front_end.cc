/*
 * Drives a console model on a terminal. ensureCreated takes the terminal over once. flush hands
 * the model to screen_, which returns the bytes to write. wait sleeps in the terminal's poll,
 * feeds what it read to decoder_ and delivers the resulting events as keys, pointer moves and
 * pastes. live() gates the terminal writes, so nothing is sent before first use or after close.
 * The first flush with a picture asks about graphics first, and a resize resets screen_ and
 * repaints the model so everything is drawn again.
 */
#include "console/terminal_front_end.h"

#include <algorithm>

#include "console/console_model.h"

namespace tamiral {

// Runs once, and never after close. A title set before creation is sent here.
void TerminalFrontEnd::ensureCreated() {
  if (created_ || closed_) return;
  created_ = true;
  screen_.reset(terminalTraits(terminal_.environment(), terminal_.size()));
  terminal_.takeOver(terminalEnterBytes(), terminalLeaveBytes());
  if (!title_.empty()) terminal_.write(terminalTitleBytes(title_));
}

void TerminalFrontEnd::bell() {
  if (live()) terminal_.write("\a");
}

// Kept even while not live, so creation and takeTerminalBack can send it.
void TerminalFrontEnd::titleChanged(std::string_view title) {
  title_ = title;
  if (live()) terminal_.write(terminalTitleBytes(title_));
}

// Text pasted into the console came from the system clipboard already.
void TerminalFrontEnd::clipboardChanged(std::string_view text) {
  // deliver sets pasting_ around its own copyToClipboard call, which is what keeps a paste from
  // being written back.
  if (live() && !pasting_) terminal_.write(terminalClipboardBytes(text));
}

void TerminalFrontEnd::flush() {
  if (!live() || !model_) return;
  // Asked before the first update that could draw a picture, so screen_ has the answer before
  // drawing.
  if (model_->picture() && !graphicsAsked_) askGraphics();
  std::string bytes = screen_.update(*model_);
  if (!bytes.empty()) terminal_.write(bytes);
}

void TerminalFrontEnd::askGraphics() {
  graphicsAsked_ = true;
  terminal_.write(terminalGraphicsQuery());
  std::string answers;
  std::optional<TerminalGraphics> graphics;
  bool resized = false;
  int64_t start = terminal_.nowMs();
  while (!graphics) {
    // One deadline, kGraphicsAnswerMs after the question, for the whole exchange however many
    // reads it takes.
    int64_t left = start + kGraphicsAnswerMs - terminal_.nowMs();
    if (left <= 0) break;
    std::string input;
    TerminalWake wake = terminal_.wait(static_cast<int>(left), input);
    answers += input;
    // The decoder passes over the answers and keeps the keys around them.
    decoder_.feed(input, terminal_.nowMs());
    deliver(decoder_.takeEvents());
    resized = resized || wake.resized;
    if (wake.endStatus) {
      pendingEnd_ = wake.endStatus;
      break;
    }
    // Parsed from all input so far, since an answer may arrive over several reads.
    graphics = terminalGraphics(answers);
  }
  if (graphics) screen_.setGraphics(*graphics);
  // A resize seen while waiting is applied after the loop, with a repaint.
  if (resized) {
    screen_.reset(terminalTraits(terminal_.environment(), terminal_.size()));
    model_->repaintConsole();
  }
}

void TerminalFrontEnd::lendTerminal() {
  if (live()) terminal_.giveBack();
}

// The other program may have left anything on the screen: reset what we
// believe it shows, so the next flush draws every cell.
void TerminalFrontEnd::takeTerminalBack() {
  if (!live()) return;
  screen_.reset(terminalTraits(terminal_.environment(), terminal_.size()));
  terminal_.takeOver(terminalEnterBytes(), terminalLeaveBytes());
  if (!title_.empty()) terminal_.write(terminalTitleBytes(title_));
  if (model_) model_->repaintConsole();
  flush();
}

void TerminalFrontEnd::setReading(bool reading) {
  screen_.setCaretShown(reading);
  flush();
}

bool TerminalFrontEnd::deliver(const std::vector<KeyEvent>& events) {
  for (const KeyEvent& event : events) {
    KeyModifiers modifiers{event.shift, event.ctrl, event.alt};
    if (event.kind == KeyEvent::Kind::Mouse) model_->notePointer(event.column, event.row);
    if (event.kind == KeyEvent::Kind::Paste) {
      pasting_ = true;
      model_->copyToClipboard(event.text);
      pasting_ = false;
    }
    // Pastes push their key bytes too (Shift+Insert in the tests). Two bytes starting with 0 are
    // an extended key; otherwise the first byte is the key.
    auto first = static_cast<uint8_t>(event.bytes[0]);
    if (event.bytes.size() == 2 && first == 0)
      model_->keys().pushExtended(static_cast<uint8_t>(event.bytes[1]), modifiers);
    else
      model_->keys().push(first, modifiers);
  }
  return !events.empty();
}

EventWait TerminalFrontEnd::wait(int timeoutMs) {
  ensureCreated();
  // An end seen during askGraphics is reported here.
  if (pendingEnd_) return {pendingEnd_};
  if (!live() || !model_) return {};
  flush();
  int64_t start = terminal_.nowMs();
  // Keys may also come from other sources of the loop (a Braille display).
  int keysBefore = model_->keys().count();
  for (;;) {
    int64_t now = terminal_.nowMs();
    // -1 waits without limit; otherwise the time left, never negative.
    int64_t budget = timeoutMs < 0 ? -1 : std::max<int64_t>(0, start + timeoutMs - now);
    // The decoder's deadline, such as a held Esc's time-out, shortens the poll. With timeoutMs 100
    // and a deadline 30 ms away, the poll lasts 30 ms.
    if (std::optional<int64_t> deadline = decoder_.deadlineMs()) {
      int64_t untilDeadline = std::max<int64_t>(0, *deadline - now);
      budget = budget < 0 ? untilDeadline : std::min(budget, untilDeadline);
    }
    std::string input;
    TerminalWake wake = terminal_.wait(static_cast<int>(budget), input);
    now = terminal_.nowMs();
    decoder_.feed(input, now);
    // tick after feed lets a held Esc whose time-out has passed come out as a key.
    decoder_.tick(now);
    // Keys pushed by other sources while waiting count as arrivals too.
    bool arrived = deliver(decoder_.takeEvents()) || model_->keys().count() != keysBefore;
    if (wake.resized) {
      screen_.reset(terminalTraits(terminal_.environment(), terminal_.size()));
      model_->repaintConsole();
    }
    if (wake.endStatus) return {wake.endStatus};
    // With timeoutMs < 0, only keys, a resize or an end return.
    if (arrived || wake.resized || (timeoutMs >= 0 && now - start >= timeoutMs)) {
      flush();
      return {};
    }
  }
}

// The terminal is given back at most once; closed_ then blocks creation and writes.
void TerminalFrontEnd::close() {
  if (live()) terminal_.giveBack();
  closed_ = true;
}

}  // namespace tamiral
