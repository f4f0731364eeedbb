/*
 * Tests that the thread's window messages count as an event-loop source: a message-only window
 * counts the WM_APP messages dispatched to it, so each test can check both that a wait woke and
 * that the message reached its window procedure, on the thread whose queue runOnce drains.
 */
#include "platform/event_loop.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>

namespace tamiral {
namespace {

constexpr wchar_t kClassName[] = L"TamiralEventLoopTest";

LRESULT CALLBACK countingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    // GWLP_USERDATA holds the address of the window's received field, set at construction, so
    // every WM_APP adds one to it.
    ++*reinterpret_cast<int*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A message-only window that counts the WM_APP messages it is sent.
class CountingWindow {
 public:
  CountingWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = countingProcedure;
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&received));
  }
  ~CountingWindow() {
    if (window_) DestroyWindow(window_);
  }
  HWND handle() const { return window_; }
  int received = 0;

 private:
  HWND window_ = nullptr;
};

TEST(WindowsEventLoop, AWindowMessageWakesAWaitWithoutLimitAndIsDispatched) {
  std::unique_ptr<EventLoop> loop = makeEventLoop();
  CountingWindow window;
  if (!window.handle()) GTEST_SKIP() << "no window can be made here";
  HWND handle = window.handle();
  // Only so a loop deaf to messages fails instead of waiting for ever.
  loop->addTimer(3000, [] {});
  std::thread poster([handle] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PostMessageW(handle, WM_APP, 0, 0);
  });
  // With no watches the wait is not sliced, so only the posted message (about 50 ms in) or the
  // 3000 ms timer can end it.
  int ran = loop->runOnce(-1);
  poster.join();
  EXPECT_EQ(window.received, 1);
  EXPECT_GE(ran, 1);
}

TEST(WindowsEventLoop, MessagesWaitingAlreadyAreDispatchedWithoutWaitingAndTimersStillRun) {
  std::unique_ptr<EventLoop> loop = makeEventLoop();
  CountingWindow window;
  if (!window.handle()) GTEST_SKIP() << "no window can be made here";
  PostMessageW(window.handle(), WM_APP, 0, 0);
  PostMessageW(window.handle(), WM_APP, 0, 0);
  // Two messages are already queued, so they are dispatched before any wait, the budget becomes
  // zero and the count returned is those two dispatches.
  EXPECT_EQ(loop->runOnce(0), 2);
  EXPECT_EQ(window.received, 2);

  // A wait that meets a message keeps serving the loop's timer afterwards.
  bool due = false;
  loop->addTimer(30, [&due] { due = true; });
  PostMessageW(window.handle(), WM_APP, 0, 0);
  int64_t deadline = loop->nowMs() + 5000;
  while (!due && loop->nowMs() < deadline) loop->runOnce(-1);
  EXPECT_TRUE(due);
  EXPECT_EQ(window.received, 3);
}

}  // namespace
}  // namespace tamiral
