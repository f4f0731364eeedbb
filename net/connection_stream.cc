/*
 * Wraps one socket as a script handle stream: a LineReader owns the socket and its buffered reads,
 * while writes go straight to the Network. Dropping or replacing the socket, closing the stream
 * and destroying it each close the reader's socket first; close also turns off the network's TLS
 * mode.
 */
#include "net/connection_stream.h"

#include "commands/text_file.h"

namespace tamiral {

namespace {

// What a read or a write on a connection that failed gives scripts.
constexpr int kConnectionFailed = 1;

}  // namespace

ConnectionStream::ConnectionStream(Network& net, SocketHandle socket)
    : net_(net), reader_(std::make_unique<LineReader>(net, socket)) {}

ConnectionStream::~ConnectionStream() {
  if (reader_) net_.closeConnection(reader_->socket());
}

int ConnectionStream::readLine(std::string& line) {
  line.clear();
  // The line is cleared first; a dropped socket and a failed or timed-out read both give
  // kConnectionFailed.
  return reader_ && reader_->readLine(line, kReadTimeoutSeconds) ? kIoOk : kConnectionFailed;
}

int ConnectionStream::writeLine(std::string_view text, bool lineEnd) {
  SocketHandle to = socket();
  bool sent = lineEnd ? net_.sendLine(to, text) : net_.sendText(to, text);
  return sent ? kIoOk : kConnectionFailed;
}

bool ConnectionStream::close() {
  dropSocket();
  net_.tlsMode = false;
  return true;
}

void ConnectionStream::dropSocket() {
  if (reader_) net_.closeConnection(reader_->socket());
  reader_.reset();
}

void ConnectionStream::useSocket(SocketHandle socket) {
  dropSocket();
  reader_ = std::make_unique<LineReader>(net_, socket);
}

}  // namespace tamiral
