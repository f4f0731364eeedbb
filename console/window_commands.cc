/*
 * Carries out the script commands that act on the console window. TELA reads a word or a cursor
 * position, COR and FUNDO read a number for the text colours, and TITULO sets the window title.
 * Each takes the runtime and the raw argument text and returns false when the argument is missing
 * or cannot be read; in that case nothing is sent to the console.
 */
#include "console/window_commands.h"

#include <optional>
#include <string>

#include "console/talking_console.h"
#include "engine/readers.h"
#include "text/text.h"

namespace tamiral {

namespace {

// Longer titles are cut to this many bytes, so a 400-byte value keeps its first 300.
constexpr size_t kMaxTitle = 300;

// "@column,row" with blanks allowed around both numbers.
bool placeCursor(TalkingConsole& console, std::string_view position) {
  // A missing comma, or either side failing toInt after trimming (as with "10," or "A,5"), leaves
  // the cursor where it was.
  size_t comma = position.find(',');
  if (comma == std::string_view::npos) return false;
  std::optional<int32_t> column = toInt(trimBlanks(position.substr(0, comma)));
  std::optional<int32_t> row = toInt(trimBlanks(position.substr(comma + 1)));
  if (!column || !row) return false;
  console.gotoXY(*column, *row);
  return true;
}

// The value comes through the variable store, so a literal or a variable both work, but it must
// then read as a whole number.
std::optional<int32_t> takeNumber(Runtime& rt, std::string_view args) {
  std::optional<std::string> value = takeValue(rt.vars, args);
  if (!value) return std::nullopt;
  return toInt(*value);
}

}  // namespace

bool cmdTela(Runtime& rt, std::string_view args) {
  // Upper-casing lets the words match in any case and turns "@a,5" into "@A,5". A letter
  // variable's text then replaces this as it is, so it must already be in capitals.
  std::string argument = upperPt(args);
  // One letter names a letter variable whose value, as it is, is the argument.
  if (argument.size() == 1 && argument[0] >= 'A' && argument[0] <= 'Z')
    argument = rt.vars.text(VariableStore::letterSlot(argument[0]));
  TalkingConsole& console = rt.console;
  if (argument == "LIMPA") {
    console.clearScreen();
    return true;
  }
  if (argument == "MINIMIZADA") {
    console.hideWindow();
    return true;
  }
  if (argument == "NORMAL") {
    console.restoreWindow();
    return true;
  }
  // An empty argument or any other word falls through to false.
  if (argument.starts_with('@')) return placeCursor(console, std::string_view(argument).substr(1));
  return false;
}

bool cmdCor(Runtime& rt, std::string_view args) {
  std::optional<int32_t> colour = takeNumber(rt, args);
  if (!colour) return false;
  rt.console.setTextColor(*colour);
  return true;
}

bool cmdFundo(Runtime& rt, std::string_view args) {
  std::optional<int32_t> colour = takeNumber(rt, args);
  if (!colour) return false;
  rt.console.setTextBackground(*colour);
  return true;
}

bool cmdTitulo(Runtime& rt, std::string_view args) {
  if (args.empty()) return false;
  std::optional<std::string> title = takeValue(rt.vars, args);
  if (!title) return false;
  if (title->size() > kMaxTitle) title->resize(kMaxTitle);
  rt.console.setWindowTitle(*title);
  return true;
}

}  // namespace tamiral
