// The runtime's sockets: starting and stopping the socket layer, plain and
// TLS connections, a listener that serves one client, and the waits between
// reads that keep the console alive. One TLS link serves the whole process:
// sends and receives on its socket go through it unseen by the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sockets.h"

namespace tamiral {

class TalkingConsole;
class FileSystem;

class Network {
 public:
  static constexpr int kNapMs = 100;
  static constexpr int32_t kDefaultWaitUs = 20000;
  // Host texts longer than this are not looked up.
  static constexpr size_t kMaxHostLength = 128;

  Network(TalkingConsole& console, FileSystem& fs) : console_(console), fs_(fs) {}
  ~Network();
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;

  void attach(std::unique_ptr<SocketLayer> sockets) { sockets_ = std::move(sockets); }
  SocketLayer& sockets() { return *sockets_; }
  TalkingConsole& console() { return console_; }

  // Starts nest: connecting and listening need at least one start.
  bool startup();
  void cleanup();

  // A text starting with a digit is a dotted address, never a name to look
  // up; 0 when nothing was found.
  uint32_t resolveHost(std::string_view host);
  SocketHandle connectTcp(std::string_view host, uint16_t port);
  // A TCP connection and the TLS handshake on it; the reason of a failed
  // handshake stays in tlsFailure().
  SocketHandle connectTls(std::string_view host, uint16_t port);
  SocketHandle listenTcp(uint16_t port);
  // Waits without limit for one client, napping so keys and sound go on.
  SocketHandle acceptTcp(SocketHandle listener);
  void closeConnection(SocketHandle socket);

  // Bytes wait on the socket (or in the TLS link), within netWait.
  bool canRead(SocketHandle socket);
  int64_t sendBytes(SocketHandle socket, const char* data, size_t size);
  int64_t receiveBytes(SocketHandle socket, char* buffer, size_t size);
  bool sendText(SocketHandle socket, std::string_view text);
  bool sendLine(SocketHandle socket, std::string_view text);

  // One pause of kNapMs through the console's delay; when that delay does
  // not sleep (sound captured to a file), the socket's wait fills the pause,
  // so time-outs keep their length.
  void nap(SocketHandle socket);

  bool tlsHandshake(SocketHandle socket, std::string_view host);
  void tlsEnd();
  bool tlsPending();
  const std::string& tlsFailure() const { return tlsFailure_; }

  int32_t netWait() const { return netWaitUs_; }

  // The network commands' state: every CONECTA opens TLS while tlsMode is
  // set; ATIVASSL reconnects to the last host and port.
  bool tlsMode = false;
  std::string lastHost;
  uint16_t lastPort = 0;

 private:
  TlsSettings tlsSettings(std::string& failure);
  void setWaitAfterConnect();
  void pauseMs(int milliseconds);
  TlsResult tlsRead(char* buffer, size_t size);
  TlsResult tlsWrite(const char* data, size_t size);

  TalkingConsole& console_;
  FileSystem& fs_;
  std::unique_ptr<SocketLayer> sockets_ = makeNoSocketLayer();
  int starts_ = 0;
  int32_t netWaitUs_ = 0;
  std::unique_ptr<TlsSession> tls_;
  SocketHandle tlsSocket_ = kNoSocket;
  std::string tlsFailure_;
};

}  // namespace tamiral
