// The Braille display through BrlAPI, the service of BRLTTY, which drives
// nearly every display. Keys come as BRLTTY commands (line up and down,
// routing, dots passed through) or as key symbols (named keys, and the
// characters that BRLTTY's text table makes of typed dots).
#include <brlapi.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/braille_display.h"

namespace tamiral {

namespace {

struct NamedSymbol {
  brlapi_keyCode_t symbol;
  BrailleNamedKey key;
};

constexpr NamedSymbol kNamedSymbols[] = {
    {BRLAPI_KEY_SYM_HOME, BrailleNamedKey::kHome},         {BRLAPI_KEY_SYM_END, BrailleNamedKey::kEnd},
    {BRLAPI_KEY_SYM_LINEFEED, BrailleNamedKey::kEnter},    {BRLAPI_KEY_SYM_BACKSPACE, BrailleNamedKey::kBackspace},
    {BRLAPI_KEY_SYM_ESCAPE, BrailleNamedKey::kEscape},     {BRLAPI_KEY_SYM_TAB, BrailleNamedKey::kTab},
    {BRLAPI_KEY_SYM_LEFT, BrailleNamedKey::kLeft},         {BRLAPI_KEY_SYM_RIGHT, BrailleNamedKey::kRight},
    {BRLAPI_KEY_SYM_UP, BrailleNamedKey::kUp},             {BRLAPI_KEY_SYM_DOWN, BrailleNamedKey::kDown},
    {BRLAPI_KEY_SYM_PAGE_UP, BrailleNamedKey::kPageUp},    {BRLAPI_KEY_SYM_PAGE_DOWN, BrailleNamedKey::kPageDown},
    {BRLAPI_KEY_SYM_INSERT, BrailleNamedKey::kInsert},     {BRLAPI_KEY_SYM_DELETE, BrailleNamedKey::kDelete},
};

// The library's default reaction to an error packet ends the process; a
// display that misbehaves must not end the program.
void ignoreException(brlapi_handle_t*, int, brlapi_packetType_t, const void*, size_t) {}

std::optional<BrailleInput> inputOf(brlapi_keyCode_t code) {
  brlapi_keyCode_t value = code & BRLAPI_KEY_CODE_MASK;
  if ((code & BRLAPI_KEY_TYPE_MASK) == BRLAPI_KEY_TYPE_CMD) {
    brlapi_keyCode_t block = value & BRLAPI_KEY_CMD_BLK_MASK;
    auto argument = static_cast<uint32_t>(value & BRLAPI_KEY_CMD_ARG_MASK);
    if (value == BRLAPI_KEY_CMD_LNUP) return BrailleInput{BrailleInput::Kind::kLineUp, 0};
    if (value == BRLAPI_KEY_CMD_LNDN) return BrailleInput{BrailleInput::Kind::kLineDown, 0};
    if (block == BRLAPI_KEY_CMD_ROUTE) return BrailleInput{BrailleInput::Kind::kRoute, argument};
    if (block == BRLAPI_KEY_CMD_PASSDOTS) {
      uint32_t dots = (argument & 0xFF) | ((argument & BRLAPI_DOTC) ? 0x8000 : 0);
      return BrailleInput{BrailleInput::Kind::kDots, dots};
    }
    return std::nullopt;
  }
  for (const NamedSymbol& named : kNamedSymbols)
    if (value == named.symbol) return BrailleInput{BrailleInput::Kind::kNamedKey, static_cast<uint32_t>(named.key)};
  if (value < 0x100) return BrailleInput{BrailleInput::Kind::kCharacter, static_cast<uint32_t>(value)};
  if (value & BRLAPI_KEY_SYM_UNICODE)
    return BrailleInput{BrailleInput::Kind::kCharacter, static_cast<uint32_t>(value & (BRLAPI_KEY_SYM_UNICODE - 1))};
  return std::nullopt;
}

class BrlapiDisplay : public BrailleDisplay {
 public:
  BrlapiDisplay() : handle_(std::malloc(brlapi_getHandleSize())) {}
  ~BrlapiDisplay() override {
    if (fd_ >= 0) brlapi__closeConnection(handle());
    std::free(handle_);
  }

  bool open(const BrailleConnection& connection) {
    if (!handle_) return false;
    brlapi_connectionSettings_t settings = BRLAPI_SETTINGS_INITIALIZER;
    if (!connection.host.empty()) settings.host = connection.host.c_str();
    fd_ = brlapi__openConnection(handle(), &settings, nullptr);
    if (fd_ < 0) return false;
    brlapi__setExceptionHandler(handle(), ignoreException);
    unsigned int width = 0, height = 0;
    if (brlapi__getDisplaySize(handle(), &width, &height) < 0 || width == 0 || height == 0) return false;
    cells_ = static_cast<int>(width);
    // Commands, not the driver's own key codes: the same keys for every display.
    return brlapi__enterTtyMode(handle(), connection.tty < 0 ? BRLAPI_TTY_DEFAULT : connection.tty, nullptr) >= 0;
  }

  int cellCount() override { return cells_; }

  void writeCells(const std::vector<uint8_t>& cells) override {
    if (fd_ < 0) return;
    std::vector<unsigned char> dots(static_cast<size_t>(cells_), 0);
    for (size_t i = 0; i < dots.size() && i < cells.size(); ++i) dots[i] = cells[i];
    if (brlapi__writeDots(handle(), dots.data()) < 0) lost();
  }

  int keyDescriptor() override { return fd_; }

  std::vector<BrailleInput> readInputs() override {
    std::vector<BrailleInput> inputs;
    while (fd_ >= 0) {
      brlapi_keyCode_t code = 0;
      int got = brlapi__readKey(handle(), 0, &code);
      if (got < 0) lost();
      if (got <= 0) break;
      if (std::optional<BrailleInput> input = inputOf(code)) inputs.push_back(*input);
    }
    return inputs;
  }

 private:
  brlapi_handle_t* handle() { return static_cast<brlapi_handle_t*>(handle_); }
  void lost() {
    brlapi__closeConnection(handle());
    fd_ = -1;
  }

  void* handle_;
  int fd_ = -1;
  int cells_ = 0;
};

}  // namespace

std::unique_ptr<BrailleDisplay> openBrailleDisplay(const BrailleConnection& connection) {
  // The library writes to its socket without guarding against a service
  // that went away; the write must fail, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  auto display = std::make_unique<BrlapiDisplay>();
  if (!display->open(connection)) return nullptr;
  return display;
}

}  // namespace tamiral
