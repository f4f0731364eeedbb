// The console's own window, where the platform has a window system the
// runtime draws in itself (Windows): it shows the console model and turns
// the window's keys and mouse into the model's key buffer. Its waits run the
// event loop, so every other source of the runtime is served meanwhile.
#pragma once

#include <memory>

#include "console/console_events.h"
#include "console/console_front_end.h"
#include "console/console_settings.h"

namespace tamiral {

class EventLoop;

class WindowFrontEnd : public ConsoleFrontEnd, public ConsoleEvents {
 public:
  // Exit statuses of a run ended by closing the window, and by Ctrl+Break.
  static constexpr int kClosedStatus = 129;
  static constexpr int kBreakStatus = 130;
};

// Whether the program shows its console in a window: always on Windows
// unless a standard stream is redirected to a pipe or a file (a test, a
// pipeline); $TAMIRAL_CONSOLE "janela" or "texto" decides instead when set.
bool consoleWindowWanted();

// The window, not shown before the console is first used; nothing where
// the platform has no such window or none can be made (no display).
std::unique_ptr<WindowFrontEnd> makeWindowFrontEnd(EventLoop& loop, const VideoSettings& video);

}  // namespace tamiral
