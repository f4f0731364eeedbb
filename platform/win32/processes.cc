// Children on Windows: CreateProcess, with anonymous pipes for a piped child
// (our ends as C runtime descriptors, as the interface hands them out).
// Children are known by process id; each keeps its process handle until it
// is seen to have ended, so an ended child never counts as running.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/event_loop.h"
#include "platform/processes.h"
#include "platform/win32/wide.h"

namespace tamiral {

namespace {

bool isFile(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isFolder(const std::string& path) {
  DWORD attributes = GetFileAttributesW(wideFromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool hasFolder(const std::string& program) {
  return program.find_first_of("\\/") != std::string::npos || (program.size() >= 2 && program[1] == ':');
}

bool isAbsolute(const std::string& path) {
  return (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
         (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/'));
}

// A name without an extension is tried as it is, then with ".exe".
std::string executableFile(const std::string& path) {
  for (const std::string& candidate : {path, path + ".exe"}) {
    std::wstring wide = wideFromUtf8(candidate);
    if (!isFile(wide)) continue;
    wchar_t full[32768];
    DWORD length = GetFullPathNameW(wide.c_str(), 32768, full, nullptr);
    return length > 0 && length < 32768 ? utf8FromWide(std::wstring_view(full, length)) : candidate;
  }
  return {};
}

// One argument quoted as the C runtime's parser reads it back.
std::wstring quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// The runtime names the system shell "/bin/sh -c LINE"; here that is
// "cmd /c LINE", the line passed as written.
std::wstring commandLineOf(const ChildRequest& request, const std::string& executable) {
  const std::vector<std::string>& arguments = request.arguments;
  if (arguments.size() == 3 && arguments[0] == "/bin/sh" && arguments[1] == "-c")
    return quoted(wideFromUtf8(executable)) + L" /c " + wideFromUtf8(arguments[2]);
  std::wstring line = quoted(wideFromUtf8(executable));
  for (size_t i = 1; i < arguments.size(); ++i)
    line += L" " + (request.verbatim ? wideFromUtf8(arguments[i]) : quoted(wideFromUtf8(arguments[i])));
  return line;
}

// A document or address opened as the desktop does; the process that opens
// it when the shell says which (none when a running program took it).
std::optional<HANDLE> openDocument(const ChildRequest& request) {
  std::wstring file = wideFromUtf8(request.arguments[0]);
  std::wstring folder = wideFromUtf8(request.folder);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  info.nShow = request.mode == ChildMode::kHidden || request.mode == ChildMode::kPiped ? SW_HIDE : SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) return std::nullopt;
  return info.hProcess;
}

std::string shellProgram() {
  const char* comspec = std::getenv("ComSpec");
  return comspec && *comspec ? comspec : "cmd.exe";
}

struct PipePair {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

// The child's end is inherited; ours is not. Our end of the child's input
// does not wait when the pipe is full: a write puts what fits and returns,
// as a non-blocking pipe does on Linux.
bool makePipe(PipePair& pipe, bool childReads) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!CreatePipe(&pipe.read, &pipe.write, &inherit, 0)) return false;
  SetHandleInformation(childReads ? pipe.write : pipe.read, HANDLE_FLAG_INHERIT, 0);
  DWORD noWait = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  if (childReads && !SetNamedPipeHandleState(pipe.write, &noWait, nullptr, nullptr)) {
    CloseHandle(pipe.read);
    CloseHandle(pipe.write);
    pipe = {};
    return false;
  }
  return true;
}

void closeHandles(std::initializer_list<HANDLE*> handles) {
  for (HANDLE* handle : handles) {
    if (*handle) CloseHandle(*handle);
    *handle = nullptr;
  }
}

class WindowsProcessLauncher : public ProcessLauncher {
 public:
  explicit WindowsProcessLauncher(EventLoop& loop) : loop_(loop), job_(CreateJobObjectW(nullptr, nullptr)) {
    // Children marked to end with us are in a job that ends when we do.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job_) SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
  ~WindowsProcessLauncher() override {
    for (auto& [pid, child] : children_) CloseHandle(child.process);
    if (job_) CloseHandle(job_);
  }

  std::optional<StartedChild> start(const ChildRequest& request) override {
    reapAll();
    if (request.arguments.empty()) return std::nullopt;
    if (request.document) return startDocument(request);
    bool shell = request.arguments.size() == 3 && request.arguments[0] == "/bin/sh" && request.arguments[1] == "-c";
    std::string executable = findExecutable(shell ? shellProgram() : request.arguments[0], request.folder);
    if (executable.empty() || (!request.folder.empty() && !isFolder(request.folder))) return std::nullopt;
    std::wstring commandLine = commandLineOf(request, executable);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    DWORD flags = CREATE_UNICODE_ENVIRONMENT;
    PipePair in, out, err;
    HANDLE null = nullptr;
    bool piped = request.mode == ChildMode::kPiped;
    if (piped) {
      if (!makePipe(in, true) || !makePipe(out, false) || !makePipe(err, false)) {
        closeHandles({&in.read, &in.write, &out.read, &out.write, &err.read, &err.write});
        return std::nullopt;
      }
      startup.dwFlags |= STARTF_USESTDHANDLES;
      startup.hStdInput = in.read;
      startup.hStdOutput = out.write;
      startup.hStdError = err.write;
      flags |= CREATE_NO_WINDOW;
    } else if (request.mode == ChildMode::kForeground) {
      startup.dwFlags |= STARTF_USESTDHANDLES;
      startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
      startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
      startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    } else {
      SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
      null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
      startup.dwFlags |= STARTF_USESTDHANDLES;
      startup.hStdInput = startup.hStdOutput = startup.hStdError = null;
      flags |= request.mode == ChildMode::kHidden ? CREATE_NO_WINDOW : DETACHED_PROCESS;
      if (request.mode == ChildMode::kHidden) {
        startup.dwFlags |= STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
      }
    }
    PROCESS_INFORMATION process{};
    std::wstring folder = wideFromUtf8(request.folder);
    BOOL started = CreateProcessW(wideFromUtf8(executable).c_str(), commandLine.data(), nullptr, nullptr,
                                  startup.dwFlags & STARTF_USESTDHANDLES ? TRUE : FALSE, flags, nullptr,
                                  folder.empty() ? nullptr : folder.c_str(), &startup, &process);
    closeHandles({&in.read, &out.write, &err.write, &null});
    if (!started) {
      closeHandles({&in.write, &out.read, &err.read});
      return std::nullopt;
    }
    CloseHandle(process.hThread);
    if (request.endsWithUs && job_) AssignProcessToJobObject(job_, process.hProcess);
    StartedChild child;
    child.pid = static_cast<int>(process.dwProcessId);
    if (piped) {
      child.pipes.input = _open_osfhandle(reinterpret_cast<intptr_t>(in.write), _O_BINARY);
      child.pipes.output = _open_osfhandle(reinterpret_cast<intptr_t>(out.read), _O_BINARY | _O_RDONLY);
      child.pipes.error = _open_osfhandle(reinterpret_cast<intptr_t>(err.read), _O_BINARY | _O_RDONLY);
    }
    children_[child.pid] = {{child.pid, request.name, executable, request.mode}, process.hProcess};
    return child;
  }

  bool running(int pid) override {
    reap(pid);
    return children_.count(pid) > 0;
  }

  bool waitForExit(int pid, int timeoutMs) override {
    int64_t deadline = loop_.nowMs() + std::max(timeoutMs, 0);
    while (running(pid)) {
      int left = timeoutMs < 0 ? -1 : static_cast<int>(std::max<int64_t>(deadline - loop_.nowMs(), 0));
      if (timeoutMs >= 0 && left == 0) return false;
      // The loop has no wait on process handles: look again every few ms.
      loop_.runOnce(left < 0 ? 10 : std::min(left, 10));
    }
    return true;
  }

  // Windows has no polite request to end a program that has no window: both
  // end it at once.
  void stop(int pid, bool) override {
    auto found = children_.find(pid);
    if (found != children_.end()) TerminateProcess(found->second.process, 1);
  }

  std::vector<ChildInfo> children() override {
    reapAll();
    std::vector<ChildInfo> list;
    for (const auto& [pid, child] : children_) list.push_back(child.info);
    return list;
  }

 private:
  struct Child {
    ChildInfo info;
    HANDLE process = nullptr;
  };

  // Followed as a child when the shell names the process that opened it;
  // else it counts as started and already ended.
  std::optional<StartedChild> startDocument(const ChildRequest& request) {
    if (!request.folder.empty() && !isFolder(request.folder)) return std::nullopt;
    std::optional<HANDLE> process = openDocument(request);
    if (!process) return std::nullopt;
    StartedChild child;
    if (!*process) return child;
    child.pid = static_cast<int>(GetProcessId(*process));
    children_[child.pid] = {{child.pid, request.name, request.arguments[0], request.mode}, *process};
    return child;
  }

  void reap(int pid) {
    auto found = children_.find(pid);
    if (found == children_.end()) return;
    if (WaitForSingleObject(found->second.process, 0) != WAIT_OBJECT_0) return;
    CloseHandle(found->second.process);
    children_.erase(found);
  }

  void reapAll() {
    std::vector<int> pids;
    for (const auto& [pid, child] : children_) pids.push_back(pid);
    for (int pid : pids) reap(pid);
  }

  EventLoop& loop_;
  HANDLE job_;
  std::map<int, Child> children_;
};

}  // namespace

std::string findExecutable(const std::string& program, const std::string& folder) {
  if (program.empty()) return {};
  if (hasFolder(program)) {
    std::string path = isAbsolute(program) || folder.empty() ? program : folder + "\\" + program;
    return executableFile(path);
  }
  if (!folder.empty()) {
    if (std::string here = executableFile(folder + "\\" + program); !here.empty()) return here;
  }
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "";
  while (!folders.empty()) {
    size_t semicolon = folders.find(';');
    std::string_view entry = folders.substr(0, semicolon);
    if (!entry.empty()) {
      if (std::string found = executableFile(std::string(entry) + "\\" + program); !found.empty()) return found;
    }
    folders.remove_prefix(semicolon == std::string_view::npos ? folders.size() : semicolon + 1);
  }
  return {};
}

// Windows cannot put another program in this process: the program runs with
// our console and streams, and we end with its exit status.
void replaceProcess(const ChildRequest& request) {
  if (request.arguments.empty()) return;
  HANDLE running = nullptr;
  if (request.document) {
    std::optional<HANDLE> opened = openDocument(request);
    if (!opened) return;
    if (!*opened) ExitProcess(0);
    running = *opened;
  } else {
    std::string executable = findExecutable(request.arguments[0], request.folder);
    if (executable.empty()) return;
    std::wstring commandLine = commandLineOf(request, executable);
    std::wstring folder = wideFromUtf8(request.folder);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(wideFromUtf8(executable).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT, nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &process))
      return;
    CloseHandle(process.hThread);
    running = process.hProcess;
  }
  WaitForSingleObject(running, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(running, &status);
  ExitProcess(status);
}

std::unique_ptr<ProcessLauncher> makeProcessLauncher(EventLoop& loop) {
  return std::make_unique<WindowsProcessLauncher>(loop);
}

}  // namespace tamiral
