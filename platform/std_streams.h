// The process's standard input and output as byte streams: the plain front
// end's keyboard and screen.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tamiral {

class StdStreams {
 public:
  virtual ~StdStreams() = default;
  // Waits up to timeoutMs (-1: forever) for a byte of standard input.
  // False on time-out or at the end of input.
  virtual bool readByte(unsigned char& byte, int timeoutMs) = 0;
  virtual bool inputEnded() const = 0;
  virtual void write(std::string_view bytes) = 0;
};

class EventLoop;

// Waits for input run the loop, so its other sources are served meanwhile.
std::unique_ptr<StdStreams> makeProcessStdStreams(EventLoop& loop);
// The same over a loop of its own, for tools that have no runtime.
std::unique_ptr<StdStreams> makeProcessStdStreams();

}  // namespace tamiral
