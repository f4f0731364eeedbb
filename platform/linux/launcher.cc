#include "platform/launcher.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/processes.h"

namespace tamiral {

namespace {

bool isFolder(std::string_view path) {
  struct stat info {};
  return ::stat(std::string(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Programs start detached (own session, no terminal) through the runtime's
// process launcher, which reaps them when they end.
class SystemLauncher : public Launcher {
 public:
  explicit SystemLauncher(std::shared_ptr<ProcessLauncher> processes) : processes_(std::move(processes)) {}
  // A launcher of its own, over a loop of its own.
  SystemLauncher() : ownLoop_(makeEventLoop()), processes_(makeProcessLauncher(*ownLoop_)) {}

  void open(std::string_view program, std::string_view parameter, std::string_view folder) override {
    std::string executable = findExecutable(std::string(program));
    if (executable.empty()) {
      openWithDesktop(program, folder);
      return;
    }
    std::vector<std::string> arguments = {executable};
    if (!parameter.empty()) arguments.emplace_back(parameter);
    runDetached(std::move(arguments), program, folder);
  }

  void openWithDesktop(std::string_view target, std::string_view folder) override {
    runDetached({"xdg-open", std::string(target)}, target, folder);
  }

 private:
  void runDetached(std::vector<std::string> arguments, std::string_view name, std::string_view folder) {
    ChildRequest request;
    request.arguments = std::move(arguments);
    request.mode = ChildMode::kDetached;
    request.name = name;
    // A folder that does not exist leaves the program in ours.
    if (isFolder(folder)) request.folder = folder;
    if (!ownLoop_) {
      processes_->start(request);
      return;
    }
    // No runtime's loop will reap it: a shell that ends at once leaves the
    // program to init.
    request.arguments.insert(request.arguments.begin(), {"sh", "-c", "\"$@\" &", "sh"});
    if (std::optional<StartedChild> shell = processes_->start(request)) processes_->waitForExit(shell->pid, -1);
  }

  std::unique_ptr<EventLoop> ownLoop_;
  std::shared_ptr<ProcessLauncher> processes_;
};

}  // namespace

std::unique_ptr<Launcher> makeSystemLauncher(std::shared_ptr<ProcessLauncher> processes) {
  return std::make_unique<SystemLauncher>(std::move(processes));
}

std::unique_ptr<Launcher> makeSystemLauncher() { return std::make_unique<SystemLauncher>(); }

}  // namespace tamiral
