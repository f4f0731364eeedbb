// The automation commands on a real X display: each test starts its own
// Xvfb (with jwm unless it tests the bare server) and the programs it
// drives, and checks what those programs received.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "engine/engine.h"
#include "platform/accessibility.h"
#include "platform/file_system.h"
#include "runtime/runtime.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_console.h"
#include "tests/support/temp_folder.h"
#include "text/cp1252.h"
// Xlib last: its macros (None, KeyPress) would rename names above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "tests/support/x_session.h"

namespace tamiral {
namespace {

// Pauses really pass, running the event loop as a program's console does,
// so the programs driven see keys at the pace scripts give them and the
// accessibility service is served.
class SleepingConsole : public FakeConsole {
 public:
  void delayMs(int milliseconds) override {
    EventLoop& loop = eventLoop();
    int64_t deadline = loop.nowMs() + milliseconds;
    for (int64_t left = milliseconds; left > 0; left = deadline - loop.nowMs()) loop.runOnce(static_cast<int>(left));
  }
  void processMessages() override { eventLoop().runOnce(0); }
  void processAllMessages() override { eventLoop().runOnce(0); }
};

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DesktopTest : public ::testing::Test {
 protected:
  void startSession(bool withWindowManager = true) {
    if (!XSession::available()) GTEST_SKIP() << "Xvfb or jwm is not installed";
    ASSERT_TRUE(session.start(withWindowManager));
    resetEngine(rt);
    rt.desktop = makeSystemDesktop();
  }

  bool exec(std::string_view line) { return executeLine(rt, line, false); }

  const std::string& var(char letter) { return rt.vars.get(VariableStore::letterSlot(letter)); }

  pid_t message(const std::string& title, const std::string& output = "/dev/null") {
    pid_t pid = session.spawn({"xmessage", "-title", title, "-print", "-buttons", "okay", "hello"}, output);
    EXPECT_NE(session.windowTitled(title), None) << title;
    return pid;
  }

  // The active window's title once it is the one given.
  bool becomesActive(const std::string& title) {
    return XSession::waitFor([&] {
      std::optional<DesktopWindow> active = rt.desktop->activeWindow();
      return active && active->title == title;
    });
  }

  Window clientWindow(const std::string& title) { return session.windowTitled(title); }

  bool hasState(Window window, const std::string& state) {
    for (const std::string& name : session.netWmState(window))
      if (name == state) return true;
    return false;
  }

  // Top-left corner of a window in screen pixels, and its size.
  XRectangle screenBox(Window window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(session.display(), window, &attributes);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(session.display(), window, DefaultRootWindow(session.display()), 0, 0, &x, &y, &child);
    return {static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(attributes.width),
            static_cast<unsigned short>(attributes.height)};
  }

  XSession session;
  TempFolder folder;
  SleepingConsole console;
  FakeClock clock;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  Runtime rt{console, clock, *fs};
};

TEST_F(DesktopTest, TypedTextReachesTheFocusedProgramByteForByte) {
  startSession();
  std::string out = folder.path() + "/typed.txt";
  session.spawn({"env", "LANG=C.UTF-8", "xterm", "-u8", "-T", "Alpha Term", "-e", "sh", "-c",
                 "stty -echo; cat > '" + out + "'"});
  ASSERT_TRUE(becomesActive("Alpha Term"));
  // A tab goes as Ctrl+I; ç and ã have no key on this keyboard and borrow one.
  ASSERT_TRUE(exec("DIGITA \"ação\tx\""_cp));
  ASSERT_TRUE(exec("DIGITA \"Olá, 123!\" &"_cp));
  ASSERT_TRUE(exec("ACIONA \"enter\""));
  const std::string expected = "ação\tx\nOlá, 123!\n";
  EXPECT_TRUE(XSession::waitFor([&] { return fileText(out).size() >= expected.size(); }));
  EXPECT_EQ(fileText(out), expected);
}

TEST_F(DesktopTest, NumLockFlipsWithoutAKey) {
  startSession(false);
  auto numLockOn = [&] {
    unsigned int mask = XkbKeysymToModifiers(session.display(), XK_Num_Lock);
    XkbStateRec state;
    XkbGetState(session.display(), XkbUseCoreKbd, &state);
    return (state.locked_mods & mask) != 0;
  };
  bool before = numLockOn();
  ASSERT_TRUE(exec("ACIONA \"#144\""));
  EXPECT_NE(numLockOn(), before);
  ASSERT_TRUE(exec("ACIONA \"#144\""));
  EXPECT_EQ(numLockOn(), before);
}

TEST_F(DesktopTest, ClickOnAButtonAtAScreenPoint) {
  startSession();
  std::string printed = folder.path() + "/printed.txt";
  pid_t pid = message("Beta Msg", printed);
  Window window = clientWindow("Beta Msg");
  ASSERT_TRUE(becomesActive("Beta Msg"));  // mapped and laid out
  // The button is the message window's last child window at the bottom.
  Window rootReturn, parent, *children = nullptr;
  unsigned int count = 0;
  XQueryTree(session.display(), window, &rootReturn, &parent, &children, &count);
  ASSERT_GT(count, 0u);
  Window form = children[count - 1];
  XFree(children);
  XQueryTree(session.display(), form, &rootReturn, &parent, &children, &count);
  ASSERT_GT(count, 0u);
  Window lowest = children[0];
  for (unsigned int i = 1; i < count; ++i)
    if (screenBox(children[i]).y > screenBox(lowest).y) lowest = children[i];
  XFree(children);
  XRectangle button = screenBox(lowest);
  int x = button.x + button.width / 2, y = button.y + button.height / 2;
  ASSERT_TRUE(exec("CLICA TELA " + std::to_string(x) + ", " + std::to_string(y)));
  EXPECT_TRUE(session.waitForExit(pid));
  EXPECT_EQ(fileText(printed), "okay\n");
}

// Without a window manager: with one, a click may now and then be taken by
// its click-to-focus handling of a window it has just mapped.
TEST_F(DesktopTest, DoubleClickAtAScreenPoint) {
  startSession(false);
  std::string events = folder.path() + "/events.txt";
  session.spawn({"xev", "-geometry", "400x400+0+0", "-event", "button"}, events);
  Window window = session.windowTitled("Event Tester");
  ASSERT_NE(window, None);
  ASSERT_TRUE(XSession::waitFor([&] {
    XWindowAttributes attributes;
    return XGetWindowAttributes(session.display(), window, &attributes) && attributes.map_state == IsViewable;
  }));
  ASSERT_TRUE(exec("CLICA DUPLO TELA 100, 200"));
  auto pressesAt = [&] {
    std::string text = fileText(events);
    int presses = 0;
    for (size_t at = text.find("ButtonPress"); at != std::string::npos; at = text.find("ButtonPress", at + 1))
      if (text.find("root:(100,200)", at) < text.find("ButtonRelease", at)) ++presses;
    return presses;
  };
  EXPECT_TRUE(XSession::waitFor([&] { return pressesAt() == 2; })) << fileText(events);
}

TEST_F(DesktopTest, ClickInsideTheForegroundWindowCountsFromItsFrame) {
  startSession();
  std::string events = folder.path() + "/events.txt";
  session.spawn({"xev", "-geometry", "400x400+50+60", "-event", "button"}, events);
  Window window = session.windowTitled("Event Tester");
  ASSERT_TRUE(becomesActive("Event Tester"));
  std::optional<WindowFrame> frame = rt.desktop->activeWindowFrame();
  ASSERT_TRUE(frame);
  XRectangle client = screenBox(window);
  // The frame lies around the client: its border on the left, the title above.
  EXPECT_EQ(frame->left + frame->borderWidth, client.x);
  EXPECT_LT(frame->top, client.y);
  ASSERT_TRUE(exec("CLICA 10, 40"));
  std::string expected = "root:(" + std::to_string(client.x + 10) + "," + std::to_string(frame->top + 44) + ")";
  EXPECT_TRUE(XSession::waitFor([&] { return fileText(events).find(expected) != std::string::npos; }))
      << expected << "\n" << fileText(events);
}

TEST_F(DesktopTest, WindowsFoundByTitleAreMinimisedMaximisedRestoredAndClosed) {
  startSession();
  pid_t first = message("Beta Msg");
  message("Gamma Msg");
  Window beta = clientWindow("Beta Msg");

  ASSERT_TRUE(exec("JANELA MINIMIZA \"BETA\""));
  EXPECT_EQ(rt.run.ioStatus, 0);
  EXPECT_TRUE(XSession::waitFor([&] { return hasState(beta, "_NET_WM_STATE_HIDDEN"); }));
  ASSERT_TRUE(exec("JANELA maximiza \"*BETA MSG\""));
  EXPECT_TRUE(XSession::waitFor([&] {
    return hasState(beta, "_NET_WM_STATE_MAXIMIZED_VERT") && hasState(beta, "_NET_WM_STATE_MAXIMIZED_HORZ") &&
           !hasState(beta, "_NET_WM_STATE_HIDDEN");
  }));
  EXPECT_TRUE(becomesActive("Beta Msg"));
  ASSERT_TRUE(exec("JANELA NORMAL \"MSG*\""));  // the topmost window ending in MSG: Beta now
  EXPECT_TRUE(XSession::waitFor([&] { return !hasState(beta, "_NET_WM_STATE_MAXIMIZED_VERT"); }));
  ASSERT_TRUE(exec("CAPTURA TÍTULO t"_cp));
  EXPECT_EQ(var('T'), "Beta Msg");

  // Lower-case text never matches an upper-cased title.
  ASSERT_TRUE(exec("JANELA FECHA \"beta\""));
  EXPECT_EQ(rt.run.ioStatus, 1);
  EXPECT_FALSE(exec("JANELA ESCONDE \"BETA\""));
  ASSERT_TRUE(exec("JANELA ESCONDE \"NINGUEM\""));
  EXPECT_EQ(rt.run.ioStatus, 1);
  ASSERT_TRUE(exec("JANELA FECHA \"BETA\""));
  EXPECT_EQ(rt.run.ioStatus, 0);
  EXPECT_TRUE(session.waitForExit(first));
}

TEST_F(DesktopTest, WithoutAWindowManagerTheServersOwnWindowsAreUsed) {
  startSession(false);
  pid_t pid = message("Beta Msg");
  ASSERT_TRUE(exec("JANELA NORMAL \"BETA\""));
  EXPECT_EQ(rt.run.ioStatus, 0);
  EXPECT_TRUE(becomesActive("Beta Msg"));
  ASSERT_TRUE(exec("CAPTURA ATIVA t"));
  EXPECT_EQ(var('T'), "Beta Msg");
  ASSERT_TRUE(exec("JANELA FECHA \"BETA\""));
  EXPECT_TRUE(session.waitForExit(pid));
}

TEST_F(DesktopTest, ClipboardTextOutlivesTheProgramAndComesBackFromOthers) {
  startSession(false);
  rt.vars.set(VariableStore::letterSlot('U'), std::string("http://exemplo.com/ação"_cp));
  ASSERT_TRUE(exec("TRANSFERE DE u"));
  rt.desktop = std::make_unique<NoDesktop>();  // our connection is gone, as at the program's end
  std::string read = folder.path() + "/read.txt";
  ASSERT_TRUE(session.waitForExit(session.spawn({"xclip", "-o", "-selection", "clipboard"}, read)));
  EXPECT_EQ(fileText(read), "http://exemplo.com/ação");

  ASSERT_TRUE(session.waitForExit(
      session.spawn({"sh", "-c", "printf 'de fora é' | xclip -selection clipboard -i"})));
  rt.desktop = makeSystemDesktop();
  ASSERT_TRUE(exec("TRANSFERE PARA v"));
  EXPECT_EQ(var('V'), "de fora é"_cp);
}

TEST_F(DesktopTest, FocusEventsAndObjectsOfAnAccessibleProgram) {
  startSession();
  ASSERT_TRUE(session.startSessionBus());
  rt.accessibility = makeSystemAccessibility();
  std::string places = folder.path() + "/places.txt";
  session.spawn({"/usr/bin/python3", TAMIRAL_SOURCE_DIR "/tests/desktop/accessible_app.py", "Janela Um", places});
  ASSERT_TRUE(XSession::waitFor([&] { return !fileText(places).empty(); }, 10000));
  ASSERT_TRUE(becomesActive("Janela Um"));
  std::map<std::string, std::pair<int, int>> centre;
  std::istringstream lines(fileText(places));
  std::string name;
  int x, y;
  while (lines >> name >> x >> y) centre[name] = {x, y};

  ASSERT_TRUE(exec("MSAA MONITORA"));
  console.delayMs(300);  // the listeners reach the registry
  // Tab moves the focus from the button to the ticked box, then past the
  // disabled one to the entry.
  ASSERT_TRUE(exec("ACIONA \"TAB\""));
  console.delayMs(300);
  ASSERT_TRUE(exec("ACIONA \"TAB\""));
  console.delayMs(300);
  ASSERT_TRUE(exec("MSAA CHECA c"));
  EXPECT_EQ(var('C'), "1");
  ASSERT_TRUE(exec("MSAA NOME n"));
  ASSERT_TRUE(exec("MSAA TIPO t"));
  ASSERT_TRUE(exec("MSAA ESTADO e"));
  ASSERT_TRUE(exec("MSAA CÓDIGO k"_cp));
  EXPECT_EQ(var('N'), "Lembrar");
  EXPECT_EQ(var('T'), "caixa de seleção"_cp);
  EXPECT_EQ(var('E'), "marcado");
  EXPECT_EQ(var('K'), "44");
  // GTK may report the box's focus more than once; the entry's comes last.
  std::string lastRole;
  for (int read = 0; read < 5; ++read) {
    ASSERT_TRUE(exec("MSAA CHECA c"));
    if (var('C') == "0") break;
    ASSERT_TRUE(exec("MSAA TIPO t"));
    lastRole = var('T');
  }
  EXPECT_EQ(var('C'), "0");
  EXPECT_EQ(lastRole, "texto editável"_cp);
  ASSERT_TRUE(exec("MSAA VALOR v"));
  EXPECT_EQ(var('V'), "texto do campo");  // the properties stay

  auto [dx, dy] = centre["Desligado"];
  ASSERT_TRUE(exec("MSAA CAPTURA " + std::to_string(dx) + " " + std::to_string(dy)));
  ASSERT_TRUE(exec("MSAA NOME n"));
  ASSERT_TRUE(exec("MSAA ESTADO e"));
  ASSERT_TRUE(exec("MSAA AREA a b w h"));
  EXPECT_EQ(var('N'), "Desligado");
  EXPECT_EQ(var('E'), "indisponível"_cp);
  int left = std::stoi(var('A')), top = std::stoi(var('B'));
  EXPECT_TRUE(left <= dx && dx < left + std::stoi(var('W')) && top <= dy && dy < top + std::stoi(var('H')))
      << var('A') << " " << var('B') << " " << var('W') << " " << var('H');
  ASSERT_TRUE(exec("MSAA FIM"));

  ASSERT_TRUE(exec("CAPTURA FOCO f"));
  EXPECT_EQ(var('F'), "texto do campo");
  ASSERT_TRUE(exec("CAPTURA CAMPO g"));
  EXPECT_EQ(var('G'), "texto do campo");
}

}  // namespace
}  // namespace tamiral
