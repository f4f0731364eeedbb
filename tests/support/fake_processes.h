// A process launcher for tests: it records every request, starts nothing, and
// keeps each "child" running until the test ends it. Programs named in
// `missing` fail to start. Waits move the fake loop's clock when one is
// given, else return at once.
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/processes.h"

namespace tamiral {

class FakeProcessLauncher : public ProcessLauncher {
 public:
  explicit FakeProcessLauncher(EventLoop* loop = nullptr) : loop_(loop) {}

  std::vector<ChildRequest> started;
  std::set<std::string> missing;
  std::vector<std::pair<int, bool>> stops;  // pid, forced

  // The child ends as if it exited by itself.
  void end(int pid) { running_.erase(pid); }

  std::optional<StartedChild> start(const ChildRequest& request) override {
    if (request.arguments.empty() || missing.count(request.arguments[0])) return std::nullopt;
    started.push_back(request);
    int pid = nextPid_++;
    running_[pid] = {pid, request.name, request.arguments[0], request.mode};
    return StartedChild{pid, {}};
  }
  bool running(int pid) override { return running_.count(pid) > 0; }
  bool waitForExit(int pid, int timeoutMs) override {
    if (running(pid) && loop_ && timeoutMs > 0) loop_->runOnce(timeoutMs);
    return !running(pid);
  }
  void stop(int pid, bool force) override {
    stops.emplace_back(pid, force);
    end(pid);
  }
  std::vector<ChildInfo> children() override {
    std::vector<ChildInfo> list;
    for (const auto& [pid, info] : running_) list.push_back(info);
    return list;
  }

 private:
  EventLoop* loop_;
  int nextPid_ = 1000;
  std::map<int, ChildInfo> running_;
};

}  // namespace tamiral
