// IPv4 stream sockets and client TLS on them. A socket is a small
// non-negative number, kNoSocket (-1) none. Addresses are IPv4 in network
// byte order. Texts are native (UTF-8). Nothing here reports a message.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tamiral {

using SocketHandle = int64_t;
inline constexpr SocketHandle kNoSocket = -1;

// How a TLS peer is checked.
struct TlsSettings {
  bool verify = true;             // the system's authorities, host name, TLS 1.2 at least
  std::string extraAuthorities;   // PEM text of more trusted authorities; may be empty
  int handshakeTimeoutMs = 30000;  // a peer that never answers fails the handshake
};

// The error class of a TLS read or write, numbered as the TLS library does.
enum TlsErrorCode : int {
  kTlsOk = 0,
  kTlsWantRead = 2,
  kTlsWantWrite = 3,
  kTlsSystemCall = 5,
  kTlsClosed = 6,
};

struct TlsResult {
  int64_t count = -1;
  int error = kTlsOk;
};

// One TLS session on a socket; ending it sends the close notice and lets go
// of the session (the socket stays open).
class TlsSession {
 public:
  virtual ~TlsSession() = default;
  virtual TlsResult read(char* buffer, size_t size) = 0;
  virtual TlsResult write(const char* data, size_t size) = 0;
  // Decrypted bytes wait to be read.
  virtual bool pending() = 0;
};

class SocketLayer {
 public:
  virtual ~SocketLayer() = default;

  // A dotted address read as the classic converter does ("10.1" and hex parts
  // included); all ones when the text is not an address.
  virtual uint32_t parseDottedAddress(std::string_view text) = 0;
  // The first IPv4 address of a host name; 0 when the look-up fails.
  virtual uint32_t lookUpName(std::string_view name) = 0;

  // A stream socket bound to any local port and connected; kNoSocket on failure.
  virtual SocketHandle connect(uint32_t address, uint16_t port) = 0;
  // A socket listening on every local address; kNoSocket on failure.
  virtual SocketHandle listen(uint16_t port, int backlog) = 0;
  // A client waiting on a listener (after waitReadable said so); kNoSocket
  // when none could be taken.
  virtual SocketHandle accept(SocketHandle listener) = 0;
  virtual void close(SocketHandle socket) = 0;

  // Waits at most this long for bytes to read, the peer's close or (on a
  // listener) a client; true when one is there.
  virtual bool waitReadable(SocketHandle socket, int64_t microseconds) = 0;
  // Bytes sent (a dead peer gives -1, never a signal); blocks.
  virtual int64_t send(SocketHandle socket, const char* data, size_t size) = 0;
  // Bytes received, 0 when the peer closed, -1 on an error; blocks.
  virtual int64_t receive(SocketHandle socket, char* buffer, size_t size) = 0;

  virtual std::optional<uint32_t> localAddress(SocketHandle socket) = 0;
  virtual std::optional<uint32_t> peerAddress(SocketHandle socket) = 0;

  // A monotonic clock in milliseconds.
  virtual int64_t nowMs() = 0;

  // A TLS handshake as a client on a connected socket, sending the host
  // name; nothing on failure, with the reason in failure.
  virtual std::unique_ptr<TlsSession> startTls(SocketHandle socket, std::string_view host,
                                               const TlsSettings& settings, std::string& failure) = 0;
};

// The operating system's sockets and OpenSSL.
std::unique_ptr<SocketLayer> makeSystemSocketLayer();

// A layer where every connection fails: the default until a program gives
// the real one.
std::unique_ptr<SocketLayer> makeNoSocketLayer();

// Dotted decimal text of an address in network byte order.
std::string dottedAddress(uint32_t address);

}  // namespace tamiral
