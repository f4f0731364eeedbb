// The console window on Windows: class "TmWinCrt", the 80 x 25 grid painted
// from the console model in the configured font and palette, the caret while
// a reader waits, and the window's keys and mouse turned into key bytes by
// WindowKeys. The window procedure runs whenever the event loop dispatches
// the thread's messages (platform/win32/event_loop.cc), so keys are queued
// during every wait of the runtime; the console's own waits run that loop.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "console/console_model.h"
#include "console/window_keys.h"
#include "console/window_paint.h"
#include "platform/console_window.h"
#include "platform/event_loop.h"
#include "platform/win32/wide.h"
#include "text/cp1252.h"

namespace tamiral {

namespace {

constexpr wchar_t kClassName[] = L"TmWinCrt";
constexpr int kColumns = ConsoleModel::kColumns, kRows = ConsoleModel::kRows;
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
// Longest text drawn in one call: a magnifier strip and its blanks.
constexpr int kLongestText = 256;

COLORREF colourRef(Rgb rgb) { return RGB(rgb.red, rgb.green, rgb.blue); }

KeyModifiers keyState() { return {GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0}; }

bool anyButtonDown() {
  return GetAsyncKeyState(VK_LBUTTON) < 0 || GetAsyncKeyState(VK_RBUTTON) < 0 || GetAsyncKeyState(VK_MBUTTON) < 0;
}

// The window's outer size for a client area of this many pixels.
SIZE outerSize(int clientWidth, int clientHeight) {
  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

std::wstring programPath() {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, path.data(), MAX_PATH);
  path.resize(length < MAX_PATH ? length : 0);
  return path;
}

class Win32ConsoleWindow final : public WindowFrontEnd, private BrailleKeyboardSignals {
 public:
  Win32ConsoleWindow(EventLoop& loop, const VideoSettings& video) : loop_(loop), video_(video) {}
  ~Win32ConsoleWindow() override;
  // False when no window can be made (no display).
  bool create();

  // ConsoleFrontEnd.
  void ensureCreated() override;
  void bell() override {
    if (live()) MessageBeep(MB_OK);
  }
  void titleChanged(std::string_view title) override {
    if (window_) SetWindowTextW(window_, wideFromCp1252(title).c_str());
  }
  void clipboardChanged(std::string_view text) override;
  std::optional<std::string> clipboardText() override;
  void flush() override;

  // ConsoleEvents.
  void bind(ConsoleModel& model) override {
    model_ = &model;
    keys_.emplace(model.keys(), static_cast<BrailleKeyboardSignals&>(*this));
  }
  EventWait wait(int timeoutMs) override;
  int64_t nowMs() override { return loop_.nowMs(); }
  void setReading(bool reading) override {
    reading_ = reading;
    updateCaret();
  }
  void close() override;

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT keyMessage(KeyOutcome outcome, UINT message, WPARAM wParam, LPARAM lParam);
  bool live() const { return window_ && shown_ && !closed_ && model_; }
  void makeFont();
  RECT cellRect(int row, int left, int right) const;
  void paint();
  void drawText(HDC dc, int x, int y, const uint8_t* bytes, int count, int advance, int height);
  void drawPicture(HDC dc);
  void drawStrip(const MagnifierStrip& strip);
  void scrollPixels(int rows);
  void updateCaret();
  void limitSize(MINMAXINFO& info) const;
  // Another program may hold the clipboard open for a moment.
  bool openClipboard() const;
  // BrailleKeyboardSignals: the tones play one after another on timers of
  // the loop, so nothing waits inside the window procedure.
  void play(const std::vector<int>& frequenciesHz) override;
  void nextTone();

  EventLoop& loop_;
  VideoSettings video_;
  ConsoleModel* model_ = nullptr;
  std::optional<WindowKeys> keys_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  bool ownFont_ = false;
  FontSize fontSize_;  // asked of the font; the magnifier's is a multiple
  int cellWidth_ = 8, cellHeight_ = 16, ascent_ = 12, overhang_ = 0;
  HFONT stripFont_ = nullptr;
  int stripFactor_ = 0;
  HBITMAP picture_ = nullptr;
  const void* pictureSource_ = nullptr;
  int pictureWidth_ = 0, pictureHeight_ = 0;
  ShownGrid grid_;
  bool shown_ = false, closed_ = false, focused_ = false, reading_ = false, caret_ = false;
  std::optional<int> endStatus_;
  bool copied_ = false;
  DWORD clipboardSequence_ = 0;  // the clipboard's change count after our last copy
  std::vector<int> tones_;
  std::string toneImage_;
  EventLoop::SourceId toneTimer_ = 0;
};

Win32ConsoleWindow::~Win32ConsoleWindow() {
  loop_.remove(toneTimer_);
  PlaySoundW(nullptr, nullptr, 0);
  if (window_) DestroyWindow(window_);
  if (ownFont_) DeleteObject(font_);
  if (stripFont_) DeleteObject(stripFont_);
  if (picture_) DeleteObject(picture_);
}

bool Win32ConsoleWindow::create() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kClassName;
  RegisterClassExW(&windowClass);  // a second window of the process finds it there
  // Named for the Braille display's driver; no such driver runs here.
  RegisterWindowMessageW(L"tmLinBrl");
  makeFont();
  SIZE size = outerSize(kColumns * cellWidth_, kRows * cellHeight_);
  window_ = CreateWindowExW(0, kClassName, programPath().c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT, size.cx,
                            size.cy, nullptr, nullptr, instance, this);
  return window_ != nullptr;
}

void Win32ConsoleWindow::makeFont() {
  RECT work{0, 0, 1024, 734};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  fontSize_ = consoleFontSize(video_, work.right - work.left, work.bottom - work.top);
  font_ = CreateFontW(fontSize_.height, fontSize_.width, 0, 0, video_.fontWeight, FALSE, FALSE, FALSE, ANSI_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                      wideFromCp1252(video_.fontFace).c_str());
  ownFont_ = font_ != nullptr;
  if (!font_) font_ = static_cast<HFONT>(GetStockObject(SYSTEM_FIXED_FONT));
  HDC screen = GetDC(nullptr);
  if (!screen) return;
  HGDIOBJ previous = SelectObject(screen, font_);
  TEXTMETRICW metrics{};
  if (GetTextMetricsW(screen, &metrics)) {
    cellWidth_ = std::max<int>(metrics.tmAveCharWidth, 1);
    cellHeight_ = std::max<int>(metrics.tmHeight + metrics.tmExternalLeading, 1);
    ascent_ = metrics.tmAscent;
    overhang_ = metrics.tmOverhang;
  }
  SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);
}

void Win32ConsoleWindow::ensureCreated() {
  if (shown_ || closed_ || !window_) return;
  shown_ = true;
  ShowWindow(window_, video_.openAtComputedSize ? SW_SHOW : SW_MAXIMIZE);
  UpdateWindow(window_);
  if (keys_) keys_->setBrailleMode(video_.brailleKeyboardMode);
}

LRESULT CALLBACK Win32ConsoleWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32ConsoleWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  auto* self = reinterpret_cast<Win32ConsoleWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->handle(message, wParam, lParam);
}

LRESULT Win32ConsoleWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  auto key = static_cast<int>(wParam);
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_GETMINMAXINFO:
      limitSize(*reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_SETFOCUS:
      focused_ = true;
      if (keys_) keys_->focusGained(anyButtonDown());
      updateCaret();
      return 0;
    case WM_KILLFOCUS:
      focused_ = false;
      if (keys_) keys_->focusLost();
      updateCaret();
      return 0;
    case WM_CLOSE:
      // The run ends at the console's next wait; once it is over the
      // window just goes.
      if (closed_) DestroyWindow(window_);
      else if (!endStatus_) endStatus_ = kClosedStatus;
      return 0;
    default:
      break;
  }
  if (!keys_ || closed_) return DefWindowProcW(window_, message, wParam, lParam);
  switch (message) {
    case WM_CHAR:
      // The window's characters are UTF-16; the console's are Windows-1252.
      if (int code = codePointToCp1252(static_cast<char32_t>(wParam)); code >= 0)
        keys_->character(static_cast<uint8_t>(code), keyState());
      return 0;
    case WM_KEYDOWN:
      return keyMessage(keys_->keyDown(key, keyState()), message, wParam, lParam);
    case WM_SYSKEYDOWN:
      return keyMessage(keys_->systemKeyDown(key, keyState()), message, wParam, lParam);
    case WM_KEYUP:
      return keyMessage(keys_->keyUp(key, keyState()), message, wParam, lParam);
    case WM_LBUTTONDOWN:
      keys_->buttonDown(MouseButton::kLeft);
      return 0;
    case WM_RBUTTONDOWN:
      keys_->buttonDown(MouseButton::kRight);
      return 0;
    case WM_MBUTTONDOWN:
      keys_->buttonDown(MouseButton::kMiddle);
      return 0;
    case WM_MOUSEWHEEL:
      keys_->wheel(GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

LRESULT Win32ConsoleWindow::keyMessage(KeyOutcome outcome, UINT message, WPARAM wParam, LPARAM lParam) {
  if (outcome == KeyOutcome::kDefault) return DefWindowProcW(window_, message, wParam, lParam);
  if (outcome == KeyOutcome::kEndRun && !endStatus_) endStatus_ = kBreakStatus;
  return 0;
}

RECT Win32ConsoleWindow::cellRect(int row, int left, int right) const {
  return {left * cellWidth_, row * cellHeight_, right * cellWidth_, (row + 1) * cellHeight_};
}

// Each character sits in its own cell whatever the font's own advance, so a
// face the system replaced by a proportional one still fills the grid.
void Win32ConsoleWindow::drawText(HDC dc, int x, int y, const uint8_t* bytes, int count, int advance, int height) {
  std::array<wchar_t, kLongestText> text;
  std::array<INT, kLongestText> advances;
  count = std::min(count, kLongestText);
  for (int i = 0; i < count; ++i) {
    text[static_cast<size_t>(i)] = static_cast<wchar_t>(cp1252ToCodePoint(bytes[i]));
    advances[static_cast<size_t>(i)] = advance;
  }
  RECT area{x, y, x + count * advance, y + height};
  ExtTextOutW(dc, x + overhang_, y, ETO_OPAQUE | ETO_CLIPPED, &area, text.data(), static_cast<UINT>(count),
              advances.data());
}

void Win32ConsoleWindow::paint() {
  PAINTSTRUCT paintStruct;
  HDC dc = BeginPaint(window_, &paintStruct);
  if (model_) {
    const RECT& dirty = paintStruct.rcPaint;
    CellArea area = cellsInPixels(dirty.left, dirty.top, dirty.right, dirty.bottom, cellWidth_, cellHeight_);
    const ColourMap& map = model_->video().colourMap;
    HGDIOBJ previous = SelectObject(dc, font_);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    std::array<uint8_t, kColumns> row{};
    for (int r = area.firstRow; r < area.endRow; ++r) {
      for (int c = area.firstColumn; c < area.endColumn; ++c)
        row[static_cast<size_t>(c)] = model_->screenCharAt(c + 1, r + 1);
      forEachColourRun(*model_, r, area.firstColumn, area.endColumn, [&](int left, int right, uint8_t attr) {
        SetTextColor(dc, colourRef(map.colour(attr & 15)));
        SetBkColor(dc, colourRef(map.colour(attr >> 4)));
        drawText(dc, left * cellWidth_, r * cellHeight_, row.data() + left, right - left, cellWidth_, cellHeight_);
      });
      grid_.drawn(*model_, r, area.firstColumn, area.endColumn);
    }
    SelectObject(dc, previous);
    drawPicture(dc);
  }
  EndPaint(window_, &paintStruct);
}

// The picture as a bitmap of the display, made again when another picture
// was loaded; no larger than the screen, which is all that can show of it.
void Win32ConsoleWindow::drawPicture(HDC dc) {
  const BmpPicture* picture = model_->picture();
  if (!picture) return;
  if (pictureSource_ != picture->pixels.data() || !picture_) {
    if (picture_) DeleteObject(picture_);
    pictureSource_ = picture->pixels.data();
    pictureWidth_ = std::min(picture->width, GetSystemMetrics(SM_CXSCREEN));
    pictureHeight_ = std::min(picture->height, GetSystemMetrics(SM_CYSCREEN));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pictureWidth_;
    info.bmiHeader.biHeight = -pictureHeight_;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    picture_ = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!picture_) return;
    auto* pixels = static_cast<uint32_t*>(bits);
    for (int y = 0; y < pictureHeight_; ++y)
      for (int x = 0; x < pictureWidth_; ++x) {
        Rgb colour = picture->pixel(x, y);
        pixels[y * pictureWidth_ + x] = colour.blue | colour.green << 8 | uint32_t{colour.red} << 16;
      }
  }
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(memory, picture_);
  BitBlt(dc, model_->pictureX(), model_->pictureY(), pictureWidth_, pictureHeight_, memory, 0, 0, SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
}

// Drawn straight onto the window, over the top rows: a redraw of those
// cells covers it again, and removing it redraws the whole grid.
void Win32ConsoleWindow::drawStrip(const MagnifierStrip& strip) {
  if (strip.factor != stripFactor_ || !stripFont_) {
    if (stripFont_) DeleteObject(stripFont_);
    stripFont_ = CreateFontW(fontSize_.height * strip.factor, fontSize_.width * strip.factor, 0, 0, video_.fontWeight, FALSE,
                             FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH, wideFromCp1252(video_.fontFace).c_str());
    stripFactor_ = strip.factor;
  }
  HDC dc = GetDC(window_);
  HGDIOBJ previous = SelectObject(dc, stripFont_ ? stripFont_ : font_);
  const ColourMap& map = model_->video().colourMap;
  int advance = cellWidth_ * strip.factor, height = cellHeight_ * strip.factor;
  SetBkColor(dc, colourRef(map.colour(strip.backgroundColour)));
  auto piece = [&](const std::string& text, int column, int colour) {
    SetTextColor(dc, colourRef(map.colour(colour)));
    drawText(dc, column * advance, 0, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()),
             advance, height);
  };
  piece(strip.before, 0, strip.textColour);
  piece(strip.mark, strip.markColumn, strip.cursorColour);
  piece(strip.after, strip.afterColumn, strip.textColour);
  SelectObject(dc, previous);
  ReleaseDC(window_, dc);
  grid_.forgetRows(0, strip.factor + 1);
}

// With fast scroll the pixels move up and only what then differs is drawn;
// otherwise (or when a picture or the strip would move with the text) the
// whole grid is drawn again.
void Win32ConsoleWindow::scrollPixels(int rows) {
  RECT frame{};
  GetWindowRect(window_, &frame);
  bool fast = video_.fastScroll && rows < kRows && GetForegroundWindow() == window_ && !model_->picture() &&
              !model_->magnifierStrip() && frame.bottom < GetSystemMetrics(SM_CYSCREEN) - 32;
  if (!fast) {
    grid_.forget();
    InvalidateRect(window_, nullptr, FALSE);
    return;
  }
  RECT grid{0, 0, kColumns * cellWidth_, kRows * cellHeight_};
  ScrollWindowEx(window_, 0, -rows * cellHeight_, &grid, &grid, nullptr, nullptr, SW_INVALIDATE);
  grid_.scroll(rows);
}

void Win32ConsoleWindow::flush() {
  if (!live()) return;
  ConsoleChanges changes = model_->takeChanges();
  if (changes.scrolls > 0) scrollPixels(changes.scrolls);
  const std::optional<MagnifierStrip>& strip = model_->magnifierStrip();
  if (changes.picture || (changes.magnifier && !strip)) {
    grid_.forget();
    InvalidateRect(window_, nullptr, FALSE);
  }
  for (int row = 0; row < kRows; ++row) {
    RowSpan stale = grid_.stale(*model_, row, changes.rows[static_cast<size_t>(row)]);
    if (stale.empty()) continue;
    RECT cells = cellRect(row, stale.left, stale.right);
    InvalidateRect(window_, &cells, FALSE);
  }
  UpdateWindow(window_);
  if (changes.magnifier && strip) drawStrip(*strip);
  updateCaret();
}

// An underline at the baseline of the cursor's cell.
void Win32ConsoleWindow::updateCaret() {
  bool wanted = live() && reading_ && focused_;
  if (!wanted) {
    if (caret_) DestroyCaret();
    caret_ = false;
    return;
  }
  if (!caret_) caret_ = CreateCaret(window_, nullptr, cellWidth_, 2) != 0;
  int column = std::min(model_->whereX(), kColumns) - 1;
  SetCaretPos(column * cellWidth_, (model_->whereY() - 1) * cellHeight_ + ascent_);
  ShowCaret(window_);
}

void Win32ConsoleWindow::limitSize(MINMAXINFO& info) const {
  SIZE largest = outerSize(std::min(kColumns * cellWidth_, GetSystemMetrics(SM_CXSCREEN)),
                           std::min(kRows * cellHeight_, GetSystemMetrics(SM_CYSCREEN)));
  SIZE smallest = outerSize(16 * cellWidth_, 4 * cellHeight_);
  info.ptMaxSize = info.ptMaxTrackSize = {largest.cx, largest.cy};
  info.ptMinTrackSize = {smallest.cx, smallest.cy};
}

bool Win32ConsoleWindow::openClipboard() const {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (OpenClipboard(window_)) return true;
    Sleep(10);
  }
  return false;
}

// What the console copies goes to the system clipboard, as text. Until
// something else changes the clipboard, pasting takes the console's own
// copy, so a copy the system refused is not lost to an older text.
void Win32ConsoleWindow::clipboardChanged(std::string_view text) {
  if (!window_) return;
  copied_ = true;
  clipboardSequence_ = GetClipboardSequenceNumber();
  if (!openClipboard()) return;
  EmptyClipboard();
  std::wstring wide = wideFromCp1252(text);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t))) {
    auto* copy = static_cast<wchar_t*>(GlobalLock(memory));
    std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, copy);
    GlobalUnlock(memory);
    if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
  }
  CloseClipboard();
  clipboardSequence_ = GetClipboardSequenceNumber();
}

// Empty when the clipboard holds no text; nothing when it cannot be read.
std::optional<std::string> Win32ConsoleWindow::clipboardText() {
  if (!window_ || (copied_ && GetClipboardSequenceNumber() == clipboardSequence_) || !openClipboard())
    return std::nullopt;
  std::string text;
  if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(memory))) {
      text = cp1252FromWide(wide);
      GlobalUnlock(memory);
    }
  }
  CloseClipboard();
  return text;
}

void Win32ConsoleWindow::play(const std::vector<int>& frequenciesHz) {
  tones_.insert(tones_.end(), frequenciesHz.begin(), frequenciesHz.end());
  if (toneTimer_ == 0) nextTone();
}

void Win32ConsoleWindow::nextTone() {
  PlaySoundW(nullptr, nullptr, 0);
  toneTimer_ = 0;
  if (tones_.empty()) return;
  toneImage_ = signalToneWave(tones_.front());
  tones_.erase(tones_.begin());
  PlaySoundW(reinterpret_cast<LPCWSTR>(toneImage_.data()), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP | SND_NODEFAULT);
  toneTimer_ = loop_.addTimer(kSignalMs, [this] { nextTone(); });
}

EventWait Win32ConsoleWindow::wait(int timeoutMs) {
  ensureCreated();
  if (endStatus_) return {endStatus_};
  if (!live()) return {};
  flush();
  int64_t start = loop_.nowMs();
  int keysBefore = model_->keys().count();
  for (;;) {
    int64_t left = timeoutMs < 0 ? -1 : std::max<int64_t>(0, start + timeoutMs - loop_.nowMs());
    // The loop dispatches the window's messages with its other sources.
    int served = loop_.runOnce(static_cast<int>(left));
    if (endStatus_) return {endStatus_};
    bool timeUp = timeoutMs >= 0 && loop_.nowMs() - start >= timeoutMs;
    if (model_->keys().count() != keysBefore || served > 0 || timeUp) {
      flush();
      return {};
    }
  }
}

// The window stays, titled as the run left it, until the process ends;
// one whose close ended the run goes at once.
void Win32ConsoleWindow::close() {
  if (closed_) return;
  if (caret_) DestroyCaret();
  caret_ = false;
  closed_ = true;
  if (keys_) keys_->setCheckBreak(false);
  if (endStatus_ && window_) DestroyWindow(window_);
}

bool redirected(DWORD stream) {
  HANDLE handle = GetStdHandle(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  DWORD type = GetFileType(handle);
  return type == FILE_TYPE_PIPE || type == FILE_TYPE_DISK;
}

// Started from the desktop, Windows gives a console program a text console
// of its own, which would sit empty behind the window: when no other
// program shares it, it goes.
void releaseConsoleMadeForUs() {
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) == 1) FreeConsole();
}

}  // namespace

bool consoleWindowWanted() {
  wchar_t choice[16] = {};
  DWORD length = GetEnvironmentVariableW(L"TAMIRAL_CONSOLE", choice, 16);
  if (length > 0 && length < 16) {
    if (std::wstring_view(choice) == L"janela") return true;
    if (std::wstring_view(choice) == L"texto") return false;
  }
  return !redirected(STD_INPUT_HANDLE) && !redirected(STD_OUTPUT_HANDLE);
}

std::unique_ptr<WindowFrontEnd> makeWindowFrontEnd(EventLoop& loop, const VideoSettings& video) {
  auto window = std::make_unique<Win32ConsoleWindow>(loop, video);
  if (!window->create()) return nullptr;
  releaseConsoleMadeForUs();
  return window;
}

}  // namespace tamiral
