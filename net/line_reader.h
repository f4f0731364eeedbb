// The receive buffer of one connection: lines for scripts and the HTTP
// headers, bytes for HTTP bodies. Waiting for a line pauses in short naps
// that keep the console alive, so a key is noticed while a script waits.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "net/network.h"

namespace tamiral {

class LineReader {
 public:
  static constexpr int32_t kBufferSize = 4096;
  // A line longer than the runtime's longest text fails its read.
  static constexpr size_t kMaxLineLength = size_t{16} << 20;

  LineReader(Network& net, SocketHandle socket) : net_(net), socket_(socket) {}

  SocketHandle socket() const { return socket_; }
  // Buffered bytes, or bytes the socket offers within the network wait.
  bool hasData();
  // One byte, receiving (blocking) when the buffer is used up; false when
  // the peer closed or the receive failed.
  bool getByte(char& byte);
  // Up to size bytes: what the buffer holds, else one receive straight into
  // out; 0 when the peer closed or the receive failed.
  int64_t readBytes(char* out, size_t size);
  // A line without its LF and one CR before it. The last line of a stream
  // need not end in LF. False on a close before any byte of the line, on a
  // line past kMaxLineLength, or after more than 10 * timeoutSeconds naps
  // without a line end (the partial line stays in line); 0 waits without
  // limit.
  bool readLine(std::string& line, int32_t timeoutSeconds);

 private:
  bool fill();

  Network& net_;
  SocketHandle socket_;
  std::array<char, kBufferSize> buffer_;
  int32_t readPos_ = kBufferSize;
  int32_t fillCount_ = 0;
};

}  // namespace tamiral
