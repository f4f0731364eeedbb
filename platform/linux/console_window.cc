// On Linux the terminal is the console's window (console/terminal_front_end).
#include "platform/console_window.h"

namespace tamiral {

bool consoleWindowWanted() { return false; }

std::unique_ptr<WindowFrontEnd> makeWindowFrontEnd(EventLoop&, const VideoSettings&) { return nullptr; }

}  // namespace tamiral
