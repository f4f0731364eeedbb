// WinSock, IPv4 only. TLS is OpenSSL where the build has it
// (TAMIRAL_HAVE_OPENSSL); without it every handshake fails with a reason
// that says so.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <string>

#include "platform/sockets.h"
#ifdef TAMIRAL_HAVE_OPENSSL
#include "platform/win32/tls_session.h"
#endif

namespace tamiral {

namespace {

// The address is taken as already in network order, as inet_addr and getaddrinfo give it; only the
// port goes through htons.
sockaddr_in ipv4(uint32_t address, uint16_t port) {
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_addr.s_addr = address;
  where.sin_port = htons(port);
  return where;
}

SOCKET native(SocketHandle socket) { return static_cast<SOCKET>(socket); }

// peer chooses getpeername over getsockname; a failed call or a non-IPv4 address gives nullopt.
std::optional<uint32_t> addressOf(SocketHandle socket, bool peer) {
  sockaddr_in where{};
  int size = sizeof where;
  auto* raw = reinterpret_cast<sockaddr*>(&where);
  int result = peer ? ::getpeername(native(socket), raw, &size) : ::getsockname(native(socket), raw, &size);
  if (result != 0 || where.sin_family != AF_INET) return std::nullopt;
  return where.sin_addr.s_addr;
}

class WinSockLayer : public SocketLayer {
 public:
  WinSockLayer() {
    WSADATA data;
    // WinSock 2.2 is requested; if startup fails, started_ stays false and the destructor skips
    // WSACleanup.
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~WinSockLayer() override {
    if (started_) WSACleanup();
  }

  // inet_addr gives INADDR_NONE, all bits set, for text it cannot parse.
  uint32_t parseDottedAddress(std::string_view text) override { return ::inet_addr(std::string(text).c_str()); }

  uint32_t lookUpName(std::string_view name) override {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Only the first IPv4 result is used; a failed lookup gives 0.
    if (::getaddrinfo(std::string(name).c_str(), nullptr, &hints, &found) != 0 || !found) return 0;
    uint32_t address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return address;
  }

  SocketHandle connect(uint32_t address, uint16_t port) override {
    SOCKET s = newStreamSocket();
    if (s == INVALID_SOCKET) return kNoSocket;
    // Binding to any local address with port 0 lets the system choose the local port before
    // connect.
    sockaddr_in any = ipv4(INADDR_ANY, 0), where = ipv4(address, port);
    if (::bind(s, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
        ::connect(s, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
      ::closesocket(s);
      return kNoSocket;
    }
    return static_cast<SocketHandle>(s);
  }

  // Exclusive use, so that a second server on the same port fails as it
  // does elsewhere instead of sharing it.
  SocketHandle listen(uint16_t port, int backlog) override {
    SOCKET s = newStreamSocket();
    if (s == INVALID_SOCKET) return kNoSocket;
    BOOL yes = TRUE;
    ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
    sockaddr_in where = ipv4(INADDR_ANY, port);
    if (::bind(s, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(s, backlog) != 0) {
      ::closesocket(s);
      return kNoSocket;
    }
    return static_cast<SocketHandle>(s);
  }

  SocketHandle accept(SocketHandle listener) override {
    SOCKET s = ::accept(native(listener), nullptr, nullptr);
    if (s == INVALID_SOCKET) return kNoSocket;
    // The accepted socket's inherit flag is cleared, as for sockets made by newStreamSocket.
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    return static_cast<SocketHandle>(s);
  }

  void close(SocketHandle socket) override {
    // Negative handles are ignored.
    if (socket >= 0) ::closesocket(native(socket));
  }

  bool waitReadable(SocketHandle socket, int64_t microseconds) override {
    if (socket < 0) return false;
    WSAPOLLFD watched{native(socket), POLLRDNORM, 0};
    // Microseconds round up to whole milliseconds, e.g. 1500 becomes 2 and 1 becomes 1; zero or
    // less polls without waiting.
    int timeoutMs = microseconds <= 0 ? 0 : static_cast<int>((microseconds + 999) / 1000);
    // Any returned event counts, including an error or hang-up, so the caller's next receive sees
    // the failure or the end.
    return WSAPoll(&watched, 1, timeoutMs) > 0 && watched.revents != 0;
  }

  int64_t send(SocketHandle socket, const char* data, size_t size) override {
    // Sizes are capped at 1 << 30 so the int cast cannot overflow; the caller gets a short count
    // and sends the rest.
    int sent = ::send(native(socket), data, static_cast<int>(std::min<size_t>(size, 1u << 30)), 0);
    return sent == SOCKET_ERROR ? -1 : sent;
  }

  int64_t receive(SocketHandle socket, char* buffer, size_t size) override {
    // The size is capped the same way; 0 means the peer closed the connection.
    int got = ::recv(native(socket), buffer, static_cast<int>(std::min<size_t>(size, 1u << 30)), 0);
    return got == SOCKET_ERROR ? -1 : got;
  }

  std::optional<uint32_t> localAddress(SocketHandle socket) override { return addressOf(socket, false); }
  std::optional<uint32_t> peerAddress(SocketHandle socket) override { return addressOf(socket, true); }

  int64_t nowMs() override {
    using namespace std::chrono;
    // steady_clock never jumps with the wall clock; only differences between readings mean
    // anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }

#ifdef TAMIRAL_HAVE_OPENSSL
  std::unique_ptr<TlsSession> startTls(SocketHandle socket, std::string_view host, const TlsSettings& settings,
                                       std::string& failure) override {
    return startTlsOnSocket(socket, host, settings, failure);
  }
#else
  std::unique_ptr<TlsSession> startTls(SocketHandle, std::string_view, const TlsSettings&, std::string& failure) override {
    // No session is made, and failure says why.
    failure = "TLS is not available in this Windows build";
    return nullptr;
  }
#endif

 private:
  // Not inherited by the programs we start.
  static SOCKET newStreamSocket() {
    // WSA_FLAG_NO_HANDLE_INHERIT makes the socket non-inheritable from the moment it is created.
    SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    return s;
  }

  bool started_ = false;
};

}  // namespace

std::unique_ptr<SocketLayer> makeSystemSocketLayer() { return std::make_unique<WinSockLayer>(); }

}  // namespace tamiral
