// A private X display for a test: Xvfb on a display number it picks itself
// (-displayfd), optionally the jwm window manager, and the programs the test
// starts on it. Everything is stopped by its process id when the session
// goes. DISPLAY points at the session while it lives.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The process environment, handed to every posix_spawnp child so that each child sees the DISPLAY
// and bus address set here.
extern char** environ;

namespace tamiral {

// start must come first: it sets DISPLAY, opens display_, and optionally waits for the window
// manager. spawn, windowTitled, netWmState and startSessionBus rely on that. The destructor undoes
// everything in reverse.
class XSession {
 public:
  XSession() = default;
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  // Children are stopped newest first, before the X connection closes and the server stops. The
  // bus folder is then removed, and both variables are restored or unset.
  ~XSession() {
    for (auto pid = children_.rbegin(); pid != children_.rend(); ++pid) stop(*pid);
    if (display_) XCloseDisplay(display_);
    if (server_ > 0) stop(server_);
    if (!busFolder_.empty()) std::filesystem::remove_all(busFolder_);
    if (hadBus_)
      setenv("DBUS_SESSION_BUS_ADDRESS", oldBus_.c_str(), 1);
    else
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (hadDisplay_)
      setenv("DISPLAY", oldDisplay_.c_str(), 1);
    else
      unsetenv("DISPLAY");
  }

  // Only checks that the executables are found on PATH; nothing is started.
  static bool available() { return onPath("Xvfb") && onPath("jwm"); }

  // False when the server did not come up within five seconds.
  bool start(bool withWindowManager) {
    // Saved before DISPLAY is overwritten, so the destructor can restore it.
    if (const char* old = std::getenv("DISPLAY")) {
      hadDisplay_ = true;
      oldDisplay_ = old;
    }
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::string fd = std::to_string(fds[1]);
    // -displayfd makes Xvfb pick a free display and write its number, then a newline, to that
    // descriptor. The write end is inherited because pipe() does not set close-on-exec.
    server_ = spawnWithFd({"Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, fds[1]);
    // The parent closes its copy of the write end, so if the server dies, poll and read see end of
    // file instead of waiting out the five seconds.
    close(fds[1]);
    std::string number = readLine(fds[0], 5000);
    close(fds[0]);
    if (server_ <= 0 || number.empty()) return false;
    // For example, a line "99" becomes the display name ":99".
    name_ = ":" + number;
    setenv("DISPLAY", name_.c_str(), 1);
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) return false;
    // An X error, such as one from querying a window that has gone, is ignored instead of going to
    // Xlib's default handler, which exits the process.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    if (!withWindowManager) return true;
    spawn({"jwm"});
    // The window manager counts as ready once _NET_SUPPORTING_WM_CHECK exists on the root window.
    // Without it, start returns false after five seconds.
    return waitFor([this] { return rootHas("_NET_SUPPORTING_WM_CHECK"); });
  }

  // A program on the session's display, its output to the file when named.
  pid_t spawn(const std::vector<std::string>& argv, const std::string& output = "/dev/null") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input reads /dev/null and standard error is discarded. The output file is created
    // or truncated with mode 0644.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = run(argv, &actions);
    posix_spawn_file_actions_destroy(&actions);
    // Only started children are recorded for the destructor. A failed start returns -1.
    if (pid > 0) children_.push_back(pid);
    return pid;
  }

  // True once the program has ended, within the time given.
  bool waitForExit(pid_t pid, int timeoutMs = 3000) {
    return waitFor([pid] { return waitpid(pid, nullptr, WNOHANG) == pid; }, timeoutMs);
  }

  // The condition is checked first, so one that is already true returns at once. After that it
  // polls every 20 ms until the deadline.
  static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  Display* display() { return display_; }

  // The top-level client window whose _NET_WM_NAME or WM_NAME is the title.
  Window windowTitled(const std::string& title) {
    Window found = None;
    // Each poll searches the whole tree from the root using XFetchName, for up to five seconds.
    // The result is None when no window gets the title.
    waitFor([&] { return (found = searchTitle(DefaultRootWindow(display_), title)) != None; });
    return found;
  }

  // The atoms of a window's _NET_WM_STATE, as names.
  std::vector<std::string> netWmState(Window window) {
    std::vector<std::string> names;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // Reads at most 64 atoms and makes one XGetAtomName round trip per atom.
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM,
                           &type, &format, &count, &after, &data) == Success && data) {
      const Atom* atoms = reinterpret_cast<const Atom*>(data);
      for (unsigned long i = 0; i < count; ++i) {
        char* name = XGetAtomName(display_, atoms[i]);
        names.emplace_back(name);
        XFree(name);
      }
    }
    if (data) XFree(data);
    return names;
  }

  // A private session bus (the accessibility bus starts from it when first
  // asked for); DBUS_SESSION_BUS_ADDRESS points at it while the session lives.
  bool startSessionBus() {
    if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
      hadBus_ = true;
      oldBus_ = old;
    }
    // mkdtemp replaces the X's with a unique suffix and creates the folder with owner-only
    // permissions.
    char folder[] = "/tmp/tamiral-bus-XXXXXX";
    if (!mkdtemp(folder)) return false;
    busFolder_ = folder;
    std::string addressFile = busFolder_ + "/address";
    // --print-address=1 writes the address to standard output, which spawn sends to the address
    // file.
    pid_t bus = spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"}, addressFile);
    std::string address;
    // The file can exist before the daemon writes to it, so the wait needs a non-empty first line.
    bool started = bus > 0 && waitFor([&] {
      std::ifstream in(addressFile);
      return static_cast<bool>(std::getline(in, address)) && !address.empty();
    });
    if (!started) return false;
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return true;
  }

 private:
  static bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    // With no PATH set, a default list of folders is searched.
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // Using start <= size also tests the empty segment after a trailing ':', as "/program".
    while (start <= folders.size()) {
      size_t end = folders.find(':', start);
      if (end == std::string::npos) end = folders.size();
      if (access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
      start = end + 1;
    }
    return false;
  }

  static pid_t run(const std::vector<std::string>& argv, posix_spawn_file_actions_t* actions) {
    std::vector<char*> args;
    // posix_spawnp takes char* arrays. The strings stay in argv for the whole call.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH for args[0], and any failure becomes -1.
    if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), environ) != 0) return -1;
    return pid;
  }

  static pid_t spawnWithFd(const std::vector<std::string>& argv, int keptFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard error is redirected; standard input and output stay the test's own.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    (void)keptFd;  // not close-on-exec, so the server inherits it
    pid_t pid = run(argv, &actions);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  // Gathers bytes until a newline or the deadline. Returns empty on timeout, poll failure, end of
  // file or read error. Anything after the first newline is dropped.
  static std::string readLine(int fd, int timeoutMs) {
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (line.find('\n') == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
      char buffer[64];
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) return {};
      line.append(buffer, static_cast<size_t>(n));
    }
    return line.substr(0, line.find('\n'));
  }

  // Sends SIGTERM first and allows a second to exit. waitpid is nonzero on exit and also on error,
  // such as a pid already reaped. Otherwise it sends SIGKILL and waits blocking.
  static void stop(pid_t pid) {
    kill(pid, SIGTERM);
    if (waitFor([pid] { return waitpid(pid, nullptr, WNOHANG) != 0; }, 1000)) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  // Checks only whether the property exists with at least one item; its value is never used.
  bool rootHas(const char* property) {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(display_, DefaultRootWindow(display_), XInternAtom(display_, property, False), 0, 1, False,
                       AnyPropertyType, &type, &format, &count, &after, &data);
    if (data) XFree(data);
    return count > 0;
  }

  // Depth-first: a window matches on its own WM_NAME before its children are searched, and the
  // first match ends the search.
  Window searchTitle(Window window, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(display_, window, &name) && name) {
      bool same = title == name;
      XFree(name);
      if (same) return window;
    }
    Window rootReturn, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, window, &rootReturn, &parent, &children, &count)) return None;
    Window found = None;
    for (unsigned int i = 0; i < count && found == None; ++i) found = searchTitle(children[i], title);
    if (children) XFree(children);
    return found;
  }

  Display* display_ = nullptr;
  // Stays -1 until start spawns Xvfb. The destructor stops the server only for a positive pid.
  pid_t server_ = -1;
  std::string name_;
  std::vector<pid_t> children_;
  bool hadDisplay_ = false;
  bool hadBus_ = false;
  std::string oldBus_, busFolder_;
  std::string oldDisplay_;
};

}  // namespace tamiral
