/*
 * Exercises the Windows process launcher end to end. Each test gets a fresh event loop and
 * launcher inside a temporary folder, starts the helper child program or the shell, and checks
 * what the child leaves behind in files or pipes. Children are started through start(), which
 * makes the temporary folder their working folder. Results are read through endedWith(), which
 * first waits up to ten seconds for the child to exit. Registry entries for a document type last
 * only as long as a DocumentType object.
 */
#include "platform/processes.h"

#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/event_loop.h"
#include "platform/programs.h"
#include "platform/win32/wide.h"
#include "tests/support/temp_folder.h"

namespace tamiral {
namespace {

// The test program built beside the tests (tests/support/win32_child.cc).
std::string childProgram() {
  // The helper's path is resolved against the test's own current folder, because the children run
  // in the temporary folder instead.
  wchar_t full[MAX_PATH];
  DWORD length = GetFullPathNameW(wideFromUtf8(TAMIRAL_WIN32_CHILD).c_str(), MAX_PATH, full, nullptr);
  return utf8FromWide(std::wstring_view(full, length));
}

// Turns each forward slash into a backslash, e.g. C:/t/x becomes C:\t\x, so expected paths match
// the backslashed form the child writes back.
std::string backslashed(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// Members are built in declaration order: here is computed from the folder's path, and the loop
// exists before the launcher that is handed it.
class WindowsProcessTest : public ::testing::Test {
 protected:
  // With verbatim set, the single second argument is passed as raw command-line text instead of
  // being quoted word by word, as the first case of the command-line test shows.
  std::optional<StartedChild> start(std::vector<std::string> arguments, ChildMode mode, bool verbatim = false) {
    ChildRequest request;
    request.arguments = std::move(arguments);
    request.folder = here;
    request.mode = mode;
    request.verbatim = verbatim;
    return processes->start(request);
  }

  // What the child wrote to a file of the folder, once it has ended.
  std::string endedWith(const std::optional<StartedChild>& child, const std::string& file) {
    EXPECT_TRUE(child);
    if (!child) return {};
    // The file is read only after the child has ended, so it is complete; a timeout fails the
    // test, but the file is still read.
    EXPECT_TRUE(processes->waitForExit(child->pid, 10000));
    return contentsOf(here + "\\" + file);
  }

  TempFolder folder;
  std::string here = backslashed(folder.path());
  std::unique_ptr<EventLoop> loop = makeEventLoop();
  std::unique_ptr<ProcessLauncher> processes = makeProcessLauncher(*loop);
};

// Parameters given as command-line text reach the program as written;
// words are quoted so the C runtime gives each back whole.
TEST_F(WindowsProcessTest, CommandLinesReachTheProgramAsWritten) {
  // Each case holds the arguments, whether they are raw text, and the line the child should
  // report. In the second case, the word with a space is quoted, the embedded quote becomes \"
  // inside quotes, and the trailing backslash stays bare because no quote follows it.
  struct Case {
    std::vector<std::string> arguments;
    bool verbatim;
    std::string line;
  } cases[] = {
      {{childProgram(), "marca m.txt -x \"a b\"  /t:\"c d\""}, true, "marca m.txt -x \"a b\"  /t:\"c d\""},
      {{childProgram(), "marca", "m.txt", "a b", "c\"d", "e\\"}, false, "marca m.txt \"a b\" \"c\\\"d\" e\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The old file is removed first, so a case whose child never writes fails instead of reading
    // the previous case's result.
    DeleteFileW(wideFromUtf8(here + "\\m.txt").c_str());
    std::string marked = endedWith(start(c.arguments, ChildMode::kHidden, c.verbatim), "m.txt");
    // The child writes the line it received and then its working folder, each followed by a
    // newline.
    EXPECT_EQ(marked, c.line + "\n" + here + "\n");
  }
}

// The system shell's line runs natively: its quotes and redirections are cmd's.
TEST_F(WindowsProcessTest, ShellLinesRunThroughCmd) {
  // The file ends in CRLF; type copies it unchanged and echo adds its own CRLF, which gives the
  // expected text.
  folder.write("a b.txt", "linha\r\n");
  std::optional<StartedChild> child =
      start({"/bin/sh", "-c", "type \"a b.txt\" >saida.txt 2>&1 && echo fim>>saida.txt"}, ChildMode::kHidden);
  EXPECT_EQ(endedWith(child, "saida.txt"), "linha\r\nfim\r\n");
}

// A full input pipe takes part of a write, then nothing, without waiting for
// the child; what it took arrives whole and in order.
TEST_F(WindowsProcessTest, WritesToAFullPipeDoNotWait) {
  // This child is expected never to read its input, so its pipe fills.
  std::optional<StartedChild> sleeper = start({childProgram(), "dormir_tamiral", "30"}, ChildMode::kPiped);
  ASSERT_TRUE(sleeper);
  const std::string chunk(65536, 'x');
  long taken = 0, put = 1;
  // Up to 1024 writes of 64 KiB each (64 MiB in all) are tried; the loop stops at the first write
  // that takes nothing.
  for (int i = 0; i < 1024 && put > 0; ++i) {
    put = writeSomeBytes(sleeper->pipes.input, chunk);
    taken += std::max(put, 0L);
  }
  EXPECT_EQ(put, 0);
  // Less than the 64 MiB offered was taken, so the pipe really filled.
  EXPECT_LT(taken, 1024L * 65536);
  processes->stop(sleeper->pid, true);
  EXPECT_TRUE(processes->waitForExit(sleeper->pid, 10000));
  // Once the reader has ended, a write fails with -1 rather than returning 0.
  EXPECT_EQ(writeSomeBytes(sleeper->pipes.input, "x"), -1);
  for (int fd : {sleeper->pipes.input, sleeper->pipes.output, sleeper->pipes.error}) _close(fd);

  std::optional<StartedChild> cat = start({childProgram(), "cat"}, ChildMode::kPiped);
  ASSERT_TRUE(cat);
  std::string sent;
  // Counting numbers joined by commas make about 1 MiB (1 << 20 bytes) whose order can be checked
  // byte by byte.
  for (int i = 0; sent.size() < 1 << 20; ++i) sent += std::to_string(i) + ",";
  std::string_view left = sent;
  std::string echoed;
  // Writes and reads alternate in one loop, so the child's output is drained while input is still
  // being sent; the loop gives up after twenty seconds.
  for (int64_t deadline = loop->nowMs() + 20000; echoed.size() < sent.size() && loop->nowMs() < deadline;) {
    long wrote = left.empty() ? 0 : writeSomeBytes(cat->pipes.input, left);
    ASSERT_GE(wrote, 0);
    left.remove_prefix(static_cast<size_t>(wrote));
    std::string got = readWaitingBytes(cat->pipes.output, 65535);
    echoed += got;
    // The loop runs the event loop once, with a limit of 5, only when neither side moved, so it
    // does not spin.
    if (wrote == 0 && got.empty()) loop->runOnce(5);
  }
  EXPECT_TRUE(echoed == sent) << echoed.size() << " of " << sent.size();
  // Closing the pipes lets the child see the end of its input before the wait for its exit.
  for (int fd : {cat->pipes.input, cat->pipes.output, cat->pipes.error}) _close(fd);
  EXPECT_TRUE(processes->waitForExit(cat->pid, 10000));
}

// Creates or opens the key and sets its default value. The byte count includes the terminating
// null, e.g. L"ab" takes (2 + 1) * 2 = 6 bytes.
bool setDefault(HKEY root, const std::wstring& key, const std::wstring& value) {
  HKEY opened = nullptr;
  if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr) != ERROR_SUCCESS) return false;
  LSTATUS status = RegSetValueExW(opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                  static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(opened);
  return status == ERROR_SUCCESS;
}

// A document type of our own, for this user and, where we may, for the
// machine (wine reads types only from the machine's classes).
class DocumentType {
 public:
  // registered_ ends true if either root accepted both values, so a refused machine root alone
  // does not fail the test.
  explicit DocumentType(const std::wstring& command) {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
      registered_ |= setDefault(root, kType, L"Tamiral.Teste") && setDefault(root, std::wstring(kKind) + L"\\shell\\open\\command", command);
  }
  // Both keys are removed from both roots, whichever were created, so the test type does not
  // outlive the object.
  ~DocumentType() {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      RegDeleteTreeW(root, kType);
      RegDeleteTreeW(root, kKind);
    }
  }
  bool registered() const { return registered_; }

 private:
  static constexpr const wchar_t* kType = L"Software\\Classes\\.tamiralteste";
  static constexpr const wchar_t* kKind = L"Software\\Classes\\Tamiral.Teste";
  bool registered_ = false;
};

// A document opens with the program registered for its type, which is
// followed as a child until it ends.
TEST_F(WindowsProcessTest, DocumentsOpenWithTheirProgram) {
  // %1 is replaced by the document's path, so the child receives marca followed by that path with
  // .out appended, in quotes.
  DocumentType type(L"\"" + wideFromUtf8(childProgram()) + L"\" marca \"%1.out\"");
  ASSERT_TRUE(type.registered());
  std::string document = backslashed(folder.write("carta.tamiralteste", "x"));
  ChildRequest request;
  request.arguments = {document};
  request.document = true;
  request.folder = here;
  request.mode = ChildMode::kPiped;
  std::optional<StartedChild> child = processes->start(request);
  ASSERT_TRUE(child);
  // A document start gives no input pipe (-1) but still a real process id, so the program can be
  // followed until it ends.
  EXPECT_EQ(child->pipes.input, -1);
  EXPECT_NE(child->pid, 0);
  EXPECT_EQ(endedWith(child, "carta.tamiralteste.out"), "marca \"" + document + ".out\"\n" + here + "\n");

  // A document that does not exist is refused.
  request.arguments = {here + "\\nao_existe.tamiralteste"};
  EXPECT_FALSE(processes->start(request));
}

// Three requests are refused here: an unknown program, an existing program with a missing working
// folder, and an empty argument list.
TEST_F(WindowsProcessTest, WhatCannotStartIsRefused) {
  struct Case {
    std::vector<std::string> arguments;
    std::string folder;
  } cases[] = {
      {{"programa_que_nao_existe_tamiral"}, ""},
      {{childProgram(), "cat"}, here + "\\nao_existe"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    ChildRequest request;
    request.arguments = c.arguments;
    request.folder = c.folder;
    EXPECT_FALSE(processes->start(request)) << (c.arguments.empty() ? "" : c.arguments[0]);
  }
  // No failed start leaves an entry among the launcher's children.
  EXPECT_TRUE(processes->children().empty());
}

}  // namespace
}  // namespace tamiral
