// A real BRLTTY for tests, on its virtual driver, with the test itself as
// the display: BRLTTY listens on a socket of a scratch folder, the test
// connects, says how many cells it has, reads the rows BRLTTY shows
// ("Braille" lines of dot numbers) and presses keys by writing commands.
// Its BrlAPI service is the local socket named by `host`, of its own.
// Stopped by its process id: BRLTTY ignores TERM once its display has gone,
// so KILL follows after a second.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

extern char** environ;

namespace tamiral {

class BrlttyServer {
 public:
  // Empty when BRLTTY can run here; otherwise why not.
  static std::string unavailableReason() {
    if (brlttyPath().empty()) return "brltty is not installed";
    std::error_code error;
    std::filesystem::create_directories(kServiceFolder, error);
    if (::access(kServiceFolder, W_OK) != 0) return std::string(kServiceFolder) + " is not writable";
    return {};
  }

  // Starts BRLTTY and connects as a display of `cells` cells; false (with
  // the log in `failure`) when it does not come up.
  bool start(int cells) {
    int number = 40 + ::getpid() % 200;
    host = ":" + std::to_string(number);
    serviceSocket_ = std::string(kServiceFolder) + "/" + std::to_string(number);
    std::filesystem::remove(serviceSocket_);
    std::string displaySocket = folder_.path() + "/vr.sock";
    std::string log = folder_.path() + "/brltty.log";
    std::vector<std::string> args = {brlttyPath(), "-n", "-e", "-q", "-b", "vr", "-d", "server:" + displaySocket,
                                     "-x", "no", "-s", "no", "-t", "en-nabcc", "-A", "host=" + host + ",auth=none",
                                     "-f", "/dev/null", "-F", "/dev/null", "-P", folder_.path() + "/brltty.pid",
                                     "-W", folder_.path(), "-U", folder_.path()};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      pid_ = -1;
      failure = "cannot start brltty";
      return false;
    }
    if (!connect(displaySocket) || !sendLine("cells " + std::to_string(cells)) || !nextRow()) {
      failure = "brltty did not come up: " + contentsOf(log);
      return false;
    }
    return true;
  }

  ~BrlttyServer() {
    if (display_ >= 0) ::close(display_);
    stop();
    std::filesystem::remove(serviceSocket_);
  }

  // The next row BRLTTY shows, as the dot numbers of each cell.
  std::optional<std::vector<std::string>> nextRow(int timeoutMs = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      size_t end = received_.find('\n');
      while (end != std::string::npos) {
        std::string line = received_.substr(0, end);
        received_.erase(0, end + 1);
        if (line.rfind("Braille ", 0) == 0) return cellsOf(line);
        end = received_.find('\n');
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !receive(static_cast<int>(left.count()))) return std::nullopt;
    }
  }

  // Waits for a row with these cells (rows shown before it are skipped).
  bool shows(const std::vector<std::string>& cells) {
    while (std::optional<std::vector<std::string>> row = nextRow())
      if (*row == cells) return true;
    return false;
  }

  bool sendLine(const std::string& line) {
    std::string bytes = line + "\n";
    return ::send(display_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }

  std::string host;
  std::string failure;

 private:
  static constexpr const char* kServiceFolder = "/var/lib/BrlAPI";

  static std::string brlttyPath() {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/sbin";
    size_t start = 0;
    while (start <= path.size()) {
      size_t end = path.find(':', start);
      std::string candidate = path.substr(start, end - start) + "/brltty";
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return {};
  }

  // `Braille "46|14|1| |..."`: one entry per cell, blanks removed.
  static std::vector<std::string> cellsOf(const std::string& line) {
    size_t open = line.find('"'), close = line.rfind('"');
    std::vector<std::string> cells(1);
    for (size_t i = open + 1; i < close; ++i) {
      if (line[i] == '|')
        cells.emplace_back();
      else if (line[i] != ' ')
        cells.back().push_back(line[i]);
    }
    return cells;
  }

  bool connect(const std::string& path) {
    for (int attempt = 0; attempt < 250; ++attempt) {
      display_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      path.copy(address.sun_path, sizeof address.sun_path - 1);
      if (::connect(display_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
      ::close(display_);
      display_ = -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  bool receive(int timeoutMs) {
    pollfd ready{display_, POLLIN, 0};
    if (::poll(&ready, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    ssize_t got = ::recv(display_, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    received_.append(buffer, static_cast<size_t>(got));
    return true;
  }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }

  TempFolder folder_;
  pid_t pid_ = -1;
  int display_ = -1;
  std::string received_;
  std::string serviceSocket_;
};

}  // namespace tamiral
