// A network connection on a handle: lines are read with a 30-second
// time-out and sent with CR LF (or alone); closing it also ends the TLS mode
// of CONECTA.
#pragma once

#include <memory>

#include "commands/handle_table.h"
#include "net/line_reader.h"

namespace tamiral {

class ConnectionStream : public HandleStream {
 public:
  static constexpr int32_t kReadTimeoutSeconds = 30;

  ConnectionStream(Network& net, SocketHandle socket);
  ~ConnectionStream() override;

  int readLine(std::string& line) override;
  int writeLine(std::string_view text, bool lineEnd) override;
  bool close() override;
  bool hasData() override { return reader_ && reader_->hasData(); }
  ConnectionStream* connection() override { return this; }

  SocketHandle socket() const { return reader_ ? reader_->socket() : kNoSocket; }
  // Closes the socket and its reader; until useSocket, reads and writes fail.
  void dropSocket();
  // Goes on with another socket (kNoSocket: reads and writes fail).
  void useSocket(SocketHandle socket);

 private:
  Network& net_;
  std::unique_ptr<LineReader> reader_;
};

}  // namespace tamiral
