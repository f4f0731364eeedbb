// The desktop on an X display: XTest for keys and the pointer, the window
// manager's EWMH properties for windows (the root's children when no window
// manager runs), and the CLIPBOARD selection.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <utility>
#include <thread>

#include "platform/desktop.h"
#include "platform/linux/x11_keysyms.h"

extern char** environ;

namespace tamiral {

namespace {

// Windows come and go between a listing and a query of them; such errors
// are expected answers, not reasons to end the program.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Clients see a changed keyboard map only after handling the server's
// notice of it.
constexpr auto kMappingSettleTime = std::chrono::milliseconds(50);
constexpr int kClipboardWaitMs = 1000;
constexpr long kSourceIndicationPager = 2;

class X11Desktop : public Desktop {
 public:
  explicit X11Desktop(Display* display) : display_(display), root_(DefaultRootWindow(display)) {
    XSetErrorHandler(ignoreXError);
    loadKeyboardMap();
    window_ = XCreateSimpleWindow(display_, root_, 0, 0, 1, 1, 0, 0, 0);
  }

  ~X11Desktop() override {
    KeySym none[2] = {NoSymbol, NoSymbol};
    for (const auto& [character, keycode] : loans_) XChangeKeyboardMapping(display_, keycode, 2, none, 1);
    if (keysyms_) XFree(keysyms_);
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }

  void sendVirtualKey(int virtualKey, bool down) override {
    uint32_t keysym = keysymForVirtualKey(virtualKey);
    if (keysym == 0) return;
    KeyCode keycode = XKeysymToKeycode(display_, keysym);
    if (keycode != 0) sendKey(keycode, down);
  }

  std::optional<TypingKey> keyFor(char32_t character) override {
    return findKey(keysymForCharacter(character));
  }

  std::optional<TypingKey> deadKeyFor(char32_t accent) override {
    uint32_t keysym = deadKeysymForAccent(accent);
    if (keysym == 0) return std::nullopt;
    return findKey(keysym);
  }

  std::optional<TypingKey> borrowKeyFor(char32_t character) override {
    for (const auto& [lent, keycode] : loans_)
      if (lent == character) return TypingKey{keycode, false};
    std::optional<int> keycode = spareKeycode();
    if (!keycode) return std::nullopt;
    KeySym keysyms[2] = {keysymForCharacter(character), keysymForCharacter(character)};
    XChangeKeyboardMapping(display_, *keycode, 2, keysyms, 1);
    XSync(display_, False);
    loans_.emplace_back(character, static_cast<uint32_t>(*keycode));
    loadKeyboardMap();
    std::this_thread::sleep_for(kMappingSettleTime);
    return TypingKey{static_cast<uint32_t>(*keycode), false};
  }

  void sendKey(uint32_t key, bool down) override {
    XTestFakeKeyEvent(display_, key, down ? True : False, CurrentTime);
    XSync(display_, False);
  }

  void flipNumLock() override {
    unsigned int mask = XkbKeysymToModifiers(display_, XK_Num_Lock);
    XkbStateRec state;
    if (mask == 0 || XkbGetState(display_, XkbUseCoreKbd, &state) != Success) return;
    XkbLockModifiers(display_, XkbUseCoreKbd, mask, (state.locked_mods & mask) ? 0 : mask);
    XSync(display_, False);
  }

  void movePointer(int x, int y) override {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
  }

  void sendLeftButton(bool down) override {
    XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime);
    XSync(display_, False);
  }

  std::vector<DesktopWindow> topLevelWindows() override {
    std::vector<DesktopWindow> windows;
    for (Window window : stackingTopFirst()) {
      std::string title = titleOf(window);
      if (!title.empty()) windows.push_back({window, std::move(title)});
    }
    return windows;
  }

  std::optional<DesktopWindow> activeWindow() override {
    std::optional<Window> window = activeWindowId();
    if (!window) return std::nullopt;
    return DesktopWindow{*window, titleOf(*window)};
  }

  std::optional<WindowFrame> activeWindowFrame() override {
    std::optional<Window> window = activeWindowId();
    int x = 0, y = 0;
    Window child;
    if (!window || !XTranslateCoordinates(display_, *window, root_, 0, 0, &x, &y, &child)) return std::nullopt;
    std::vector<unsigned long> extents = cardinals(*window, atom("_NET_FRAME_EXTENTS"), XA_CARDINAL);
    if (extents.size() < 4) return WindowFrame{x, y, 0};
    int left = static_cast<int>(extents[0]), top = static_cast<int>(extents[2]);
    return WindowFrame{x - left, y - top, left};
  }

  void act(uint64_t id, WindowAction action) override {
    Window window = static_cast<Window>(id);
    bool managed = hasWindowManager();
    switch (action) {
      case WindowAction::kClose:
        if (managed)
          sendToRoot(window, atom("_NET_CLOSE_WINDOW"), {CurrentTime, kSourceIndicationPager});
        else
          askToClose(window);
        break;
      case WindowAction::kMinimize:
        XIconifyWindow(display_, window, DefaultScreen(display_));
        break;
      case WindowAction::kMaximize:
      case WindowAction::kRestore: {
        bool maximize = action == WindowAction::kMaximize;
        XMapRaised(display_, window);
        if (managed) {
          sendToRoot(window, atom("_NET_WM_STATE"),
                     {maximize ? 1L : 0L, static_cast<long>(atom("_NET_WM_STATE_MAXIMIZED_VERT")),
                      static_cast<long>(atom("_NET_WM_STATE_MAXIMIZED_HORZ")), kSourceIndicationPager});
          sendToRoot(window, atom("_NET_ACTIVE_WINDOW"), {kSourceIndicationPager, CurrentTime, 0});
        } else {
          if (maximize)
            XMoveResizeWindow(display_, window, 0, 0, DisplayWidth(display_, DefaultScreen(display_)),
                              DisplayHeight(display_, DefaultScreen(display_)));
          XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        }
        break;
      }
    }
    XSync(display_, False);
  }

  std::optional<std::string> clipboardText() override {
    Atom clipboard = atom("CLIPBOARD");
    if (XGetSelectionOwner(display_, clipboard) == None) return std::nullopt;
    std::optional<std::string> text = convertSelection(clipboard, atom("UTF8_STRING"));
    if (text) return text;
    text = convertSelection(clipboard, XA_STRING);
    if (text) return latin1ToUtf8(*text);
    return std::nullopt;
  }

  // A helper process owns the selection, so the text outlives this program
  // and is served while the script waits in any way.
  void setClipboardText(std::string_view text) override {
    Atom clipboard = atom("CLIPBOARD");
    Window before = XGetSelectionOwner(display_, clipboard);
    if (!runClipboardHelper(text)) return;
    for (int waited = 0; waited < kClipboardWaitMs; waited += 10) {
      if (XGetSelectionOwner(display_, clipboard) != before) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 private:
  Atom atom(const char* name) { return XInternAtom(display_, name, False); }

  void loadKeyboardMap() {
    if (keysyms_) XFree(keysyms_);
    XDisplayKeycodes(display_, &minKeycode_, &maxKeycode_);
    keysyms_ = XGetKeyboardMapping(display_, static_cast<KeyCode>(minKeycode_), maxKeycode_ - minKeycode_ + 1,
                                   &keysymsPerKeycode_);
  }

  KeySym keysymAt(int keycode, int level) const {
    if (!keysyms_ || level >= keysymsPerKeycode_) return NoSymbol;
    return keysyms_[(keycode - minKeycode_) * keysymsPerKeycode_ + level];
  }

  // The first key that gives the keysym without modifiers or with Shift.
  std::optional<TypingKey> findKey(uint32_t keysym) {
    refreshOnMappingChange();
    for (int level = 0; level < 2; ++level)
      for (int keycode = minKeycode_; keycode <= maxKeycode_; ++keycode)
        if (keysymAt(keycode, level) == keysym) return TypingKey{static_cast<uint32_t>(keycode), level == 1};
    return std::nullopt;
  }

  // Keycodes with no keysym at all; used in turn, the oldest loan first.
  std::optional<int> spareKeycode() {
    for (int keycode = maxKeycode_; keycode >= minKeycode_; --keycode) {
      bool empty = true;
      for (int level = 0; level < keysymsPerKeycode_ && empty; ++level) empty = keysymAt(keycode, level) == NoSymbol;
      if (empty) return keycode;
    }
    if (loans_.empty()) return std::nullopt;
    int keycode = static_cast<int>(loans_.front().second);
    loans_.erase(loans_.begin());
    return keycode;
  }

  void refreshOnMappingChange() {
    bool changed = false;
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        changed = true;
      }
    }
    if (changed) loadKeyboardMap();
  }

  bool hasWindowManager() {
    return !cardinals(root_, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW).empty();
  }

  // 32-bit items of a property (Xlib hands them over as longs).
  std::vector<unsigned long> cardinals(Window window, Atom property, Atom type) {
    Atom actualType;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display_, window, property, 0, 65536, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data && format == 32) {
      const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
      items.assign(values, values + count);
    }
    if (data) XFree(data);
    return items;
  }

  std::optional<std::string> textProperty(Window window, Atom property, Atom type) {
    Atom actualType;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<std::string> text;
    if (XGetWindowProperty(display_, window, property, 0, 65536, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data && format == 8 && actualType == type)
      text = std::string(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return text;
  }

  std::string titleOf(Window window) {
    if (auto name = textProperty(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"))) return *name;
    XTextProperty property;
    if (!XGetWMName(display_, window, &property)) return {};
    std::string title;
    char** list = nullptr;
    int count = 0;
    if (property.encoding == XA_STRING)
      title = latin1ToUtf8(std::string(reinterpret_cast<const char*>(property.value), property.nitems));
    else if (Xutf8TextPropertyToTextList(display_, &property, &list, &count) >= Success && count > 0)
      title = list[0];
    if (list) XFreeStringList(list);
    XFree(property.value);
    return title;
  }

  static std::string latin1ToUtf8(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return out;
  }

  // Top-level windows, topmost first: the window manager's clients, or the
  // root's mapped or minimised children when none runs. The order is the
  // server's stacking of the frames around them, as window managers do not
  // agree on the order of their own list.
  std::vector<Window> stackingTopFirst() {
    std::vector<Window> rootChildren = childrenBottomUp(root_);
    std::vector<Window> windows;
    std::vector<unsigned long> managed = cardinals(root_, atom("_NET_CLIENT_LIST_STACKING"), XA_WINDOW);
    if (managed.empty()) managed = cardinals(root_, atom("_NET_CLIENT_LIST"), XA_WINDOW);
    if (!managed.empty() || hasWindowManager()) {
      std::vector<std::pair<size_t, Window>> placed;
      for (unsigned long client : managed) {
        Window frame = topLevelOf(client);
        size_t height = std::find(rootChildren.begin(), rootChildren.end(), frame) - rootChildren.begin();
        placed.emplace_back(height, client);
      }
      std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      for (const auto& [height, client] : placed) windows.push_back(client);
      return windows;
    }
    for (auto child = rootChildren.rbegin(); child != rootChildren.rend(); ++child)
      if (*child != window_ && (isViewable(*child) || isIconic(*child))) windows.push_back(*child);
    return windows;
  }

  std::vector<Window> childrenBottomUp(Window window) {
    Window rootReturn, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> list;
    if (XQueryTree(display_, window, &rootReturn, &parent, &children, &count) && children)
      list.assign(children, children + count);
    if (children) XFree(children);
    return list;
  }

  bool isViewable(Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
  }

  bool isIconic(Window window) {
    Atom wmState = atom("WM_STATE");
    std::vector<unsigned long> state = cardinals(window, wmState, wmState);
    return !state.empty() && state[0] == IconicState;
  }

  std::optional<Window> activeWindowId() {
    std::vector<unsigned long> active = cardinals(root_, atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
    if (!active.empty()) {
      if (active[0] == None) return std::nullopt;
      return static_cast<Window>(active[0]);
    }
    Window focus;
    int revert;
    XGetInputFocus(display_, &focus, &revert);
    if (focus == None || focus == PointerRoot || focus == root_) return std::nullopt;
    return topLevelOf(focus);
  }

  Window topLevelOf(Window window) {
    for (;;) {
      Window rootReturn, parent;
      Window* children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(display_, window, &rootReturn, &parent, &children, &count)) return window;
      if (children) XFree(children);
      if (parent == root_ || parent == None) return window;
      window = parent;
    }
  }

  void sendToRoot(Window window, Atom type, std::initializer_list<long> data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    int i = 0;
    for (long value : data) event.xclient.data.l[i++] = value;
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  }

  // Without a window manager: the window's own close request when it takes
  // one, else its connection is closed.
  void askToClose(Window window) {
    Atom deleteWindow = atom("WM_DELETE_WINDOW");
    Atom* protocols = nullptr;
    int count = 0;
    bool takesDelete = false;
    if (XGetWMProtocols(display_, window, &protocols, &count)) {
      takesDelete = std::find(protocols, protocols + count, deleteWindow) != protocols + count;
      XFree(protocols);
    }
    if (!takesDelete) {
      XKillClient(display_, window);
      return;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
  }

  // Asks the selection's owner for the text as the target type; nothing when
  // it refuses or does not answer within a second.
  std::optional<std::string> convertSelection(Atom selection, Atom target) {
    Atom property = atom("TAMIRAL_SELECTION");
    XDeleteProperty(display_, window_, property);
    XConvertSelection(display_, selection, target, property, window_, CurrentTime);
    XFlush(display_);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kClipboardWaitMs);
    XEvent event;
    while (!XCheckTypedWindowEvent(display_, window_, SelectionNotify, &event)) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd connection{ConnectionNumber(display_), POLLIN, 0};
      poll(&connection, 1, static_cast<int>(left.count()));
    }
    if (event.xselection.property == None) return std::nullopt;
    std::optional<std::string> text = textProperty(window_, property, target);
    XDeleteProperty(display_, window_, property);
    return text;
  }

  // xclip takes the text on its standard input and keeps serving it from a
  // background process of its own until another program takes the clipboard.
  static bool runClipboardHelper(std::string_view text) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char program[] = "xclip", option[] = "-selection", name[] = "clipboard", input[] = "-i";
    char* argv[] = {program, option, name, input, nullptr};
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);
    if (failed == 0) {
      for (size_t written = 0; written < text.size();) {
        ssize_t n = write(pipeEnds[1], text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
      }
    }
    close(pipeEnds[1]);
    if (failed != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
  }

  Display* display_;
  Window root_;
  Window window_ = None;
  KeySym* keysyms_ = nullptr;
  int minKeycode_ = 8, maxKeycode_ = 255, keysymsPerKeycode_ = 0;
  // Spare keys lent to characters, the oldest loan first.
  std::vector<std::pair<char32_t, uint32_t>> loans_;
};

}  // namespace

std::unique_ptr<Desktop> makeSystemDesktop() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return std::make_unique<NoDesktop>();
  Display* display = XOpenDisplay(name);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!display) return std::make_unique<NoDesktop>();
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    XCloseDisplay(display);
    return std::make_unique<NoDesktop>();
  }
  return std::make_unique<X11Desktop>(display);
}

}  // namespace tamiral
