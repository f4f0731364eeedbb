/*
 * JANELA finds the first top-level window whose title matches a starred pattern and applies the
 * chosen action to it; CAPTURA stores into a variable the foreground window's title, the focused
 * object's text, or a field's text copied through the clipboard. Titles and texts are converted to
 * Windows-1252 and cut to a fixed length before they are matched or stored.
 */
#include "automation/window_commands.h"

#include <optional>

#include "automation/clipboard_commands.h"
#include "automation/key_input.h"
#include "engine/readers.h"
#include "text/cp1252.h"
#include "text/text.h"

namespace tamiral {

namespace {

constexpr size_t kMatchedTitleLength = 143;
constexpr size_t kCapturedLength = 254;
constexpr int kHome = 36, kEnd = 35, kInsert = 45;
constexpr int kFieldKeyPauseMs = 100;

struct TitlePattern {
  std::string text;
  bool atStart = false, atEnd = false;
};

// A leading "*" requires the text at the title's start and a trailing one at its end: "*BLOCO"
// matches "BLOCO DE NOTAS" but not "NOVO - BLOCO"; without stars the text may sit anywhere.
TitlePattern patternOf(std::string_view text) {
  TitlePattern pattern;
  if (text.starts_with('*')) {
    pattern.atStart = true;
    text.remove_prefix(1);
  }
  if (text.ends_with('*')) {
    pattern.atEnd = true;
    text.remove_suffix(1);
  }
  pattern.text = std::string(text);
  return pattern;
}

// The title is upper-cased and the text is not, so a text with lower-case
// letters matches nothing.
bool titleMatches(std::string_view title, const TitlePattern& pattern) {
  std::string upper = upperPt(title);
  size_t at = findText(upper, pattern.text);
  if (at == std::string::npos) return false;
  if (pattern.atStart && at != 0) return false;
  // Only the first occurrence is checked against the anchors, so with "AB*" the title "AB AB" does
  // not match.
  if (pattern.atEnd && at + pattern.text.size() != upper.size()) return false;
  return true;
}

// An unknown verb gives no action; JANELA then still succeeds with ioStatus 1 when no window
// matches, and fails only when one does.
std::optional<WindowAction> actionOf(std::string_view verb) {
  struct Verb {
    std::string_view word;
    WindowAction action;
  };
  static constexpr Verb kVerbs[] = {{"FECHA", WindowAction::kClose},
                                    {"NORMAL", WindowAction::kRestore},
                                    {"MAXIMIZA", WindowAction::kMaximize},
                                    {"MINIMIZA", WindowAction::kMinimize}};
  for (const Verb& known : kVerbs)
    if (equalsKeyword(verb, known.word)) return known.action;
  return std::nullopt;
}

// The cut is made after conversion, where each character is one byte, so maxLength counts
// characters.
std::string windowsText(std::string_view utf8, size_t maxLength) {
  std::string text = utf8ToCp1252(utf8);
  if (text.size() > maxLength) text.resize(maxLength);
  return text;
}

// Home, Shift+End, Ctrl+Insert select the field's text and copy it.
std::string copiedField(Runtime& rt) {
  // pressKey's third flag is Ctrl and its fourth Shift, as these three calls give Home, Shift+End
  // and Ctrl+Insert.
  pressKey(rt, kHome, false, false, false, kFieldKeyPauseMs);
  pressKey(rt, kEnd, false, true, false, kFieldKeyPauseMs);
  pressKey(rt, kInsert, true, false, false, kFieldKeyPauseMs);
  return clipboardText(rt, kCapturedLength);
}

}  // namespace

std::string foregroundWindowTitle(Runtime& rt, size_t maxLength) {
  std::optional<DesktopWindow> window = rt.desktop->activeWindow();
  return window ? windowsText(window->title, maxLength) : std::string();
}

bool cmdJanela(Runtime& rt, std::string_view args) {
  // Cleared first so that only this call's search result is left: 1 when no window matches.
  rt.run.ioStatus = 0;
  if (args.empty()) return false;
  size_t blank = args.find(' ');
  std::optional<WindowAction> action = actionOf(args.substr(0, blank));
  std::string_view rest = blank == std::string_view::npos ? std::string_view() : trimBlanks(args.substr(blank));
  std::optional<std::string> text = takeValue(rt.vars, rest);
  if (!text) return false;
  TitlePattern pattern = patternOf(*text);
  // Only the first matching window, in the order topLevelWindows gives, is acted on.
  for (const DesktopWindow& window : rt.desktop->topLevelWindows()) {
    if (!titleMatches(windowsText(window.title, kMatchedTitleLength), pattern)) continue;
    if (!action) return false;
    rt.desktop->act(window.id, *action);
    return true;
  }
  rt.run.ioStatus = 1;
  return true;
}

bool cmdCaptura(Runtime& rt, std::string_view args) {
  size_t blank = args.find(' ');
  std::string keyword = upperPt(args.substr(0, blank));
  std::string_view rest = blank == std::string_view::npos ? std::string_view() : trimBlanks(args.substr(blank));
  std::optional<VarSlot> slot = takeVariable(rt.vars, rest);
  if (!slot) return false;
  std::string text;
  if (keyword == "TÍTULO"_cp || keyword == "TITULO" || keyword == "ATIVA")
    text = foregroundWindowTitle(rt, kCapturedLength);
  else if (keyword == "FOCO")
    text = windowsText(rt.accessibility->focusedText().value_or(""), kCapturedLength);
  else if (keyword == "CAMPO")
    text = copiedField(rt);
  else
    return false;
  // The variable is written only for a known keyword; FOCO with no focused text stores an empty
  // string.
  rt.vars.set(*slot, std::move(text));
  return true;
}

}  // namespace tamiral
