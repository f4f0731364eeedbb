// POSIX sockets, IPv4 only. Sends never raise SIGPIPE: a dead peer is a
// failed send.
#include "platform/sockets.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/linux/tls_session.h"

namespace tamiral {

namespace {

// The address is expected already in network byte order, as inet_addr and getaddrinfo give it, and
// is stored unchanged; only the port goes through htons.
sockaddr_in ipv4(uint32_t address, uint16_t port) {
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_addr.s_addr = address;
  where.sin_port = htons(port);
  return where;
}

bool bindTo(int fd, uint32_t address, uint16_t port) {
  sockaddr_in where = ipv4(address, port);
  return ::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
}

// SOCK_CLOEXEC keeps these sockets out of started child programs.
int newStreamSocket() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP); }

// The result is in network byte order. It is nullopt on failure or for a socket that is not IPv4.
std::optional<uint32_t> addressOf(SocketHandle socket, bool peer) {
  sockaddr_in where{};
  socklen_t size = sizeof where;
  auto* raw = reinterpret_cast<sockaddr*>(&where);
  int result = peer ? ::getpeername(static_cast<int>(socket), raw, &size)
                    : ::getsockname(static_cast<int>(socket), raw, &size);
  if (result != 0 || where.sin_family != AF_INET) return std::nullopt;
  return where.sin_addr.s_addr;
}

class PosixSocketLayer : public SocketLayer {
 public:
  uint32_t parseDottedAddress(std::string_view text) override {
    return ::inet_addr(std::string(text).c_str());
  }

  uint32_t lookUpName(std::string_view name) override {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Failure reports 0, and only the first result is used.
    if (::getaddrinfo(std::string(name).c_str(), nullptr, &hints, &found) != 0 || !found) return 0;
    uint32_t address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return address;
  }

  SocketHandle connect(uint32_t address, uint16_t port) override {
    int fd = newStreamSocket();
    if (fd < 0) return kNoSocket;
    sockaddr_in where = ipv4(address, port);
    int result = -1;
    // Binding to any address with port 0 lets the system pick the local port. If bind fails,
    // result stays -1 and the socket is closed below.
    if (bindTo(fd, INADDR_ANY, 0)) {
      do {
        result = ::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where);
      } while (result != 0 && errno == EINTR);
    }
    if (result != 0) {
      ::close(fd);
      return kNoSocket;
    }
    return fd;
  }

  SocketHandle listen(uint16_t port, int backlog) override {
    int fd = newStreamSocket();
    if (fd < 0) return kNoSocket;
    // A port a finished server left in TIME_WAIT can be served again at once.
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The backlog goes straight to listen. Port 0 gets a system-chosen port, which localAddress
    // does not report, since it returns only the address.
    if (!bindTo(fd, INADDR_ANY, port) || ::listen(fd, backlog) != 0) {
      ::close(fd);
      return kNoSocket;
    }
    return fd;
  }

  SocketHandle accept(SocketHandle listener) override {
    int fd;
    do {
      // The peer address is not collected here; peerAddress fetches it. Accepted sockets are also
      // close-on-exec.
      fd = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? kNoSocket : fd;
  }

  void close(SocketHandle socket) override {
    // Negative handles are skipped, so closing a failed result does nothing.
    if (socket >= 0) ::close(static_cast<int>(socket));
  }

  bool waitReadable(SocketHandle socket, int64_t microseconds) override {
    if (socket < 0) return false;
    pollfd watched{static_cast<int>(socket), POLLIN, 0};
    // Microseconds are split into seconds and nanoseconds: 1500000 gives {1, 500000000}.
    timespec wait{static_cast<time_t>(microseconds / 1000000), static_cast<long>(microseconds % 1000000 * 1000)};
    // A negative wait becomes a zero timeout, so it is a single check rather than an endless wait.
    if (microseconds < 0) wait = {};
    // Any returned event counts, so a hang-up or error also reports readable, and the following
    // receive then sees the end or the failure.
    return ::ppoll(&watched, 1, &wait, nullptr) > 0 && watched.revents != 0;
  }

  int64_t send(SocketHandle socket, const char* data, size_t size) override {
    ssize_t sent;
    do {
      // MSG_NOSIGNAL makes a closed peer fail with EPIPE instead of raising SIGPIPE. The result
      // may be a partial count or -1.
      sent = ::send(static_cast<int>(socket), data, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
  }

  int64_t receive(SocketHandle socket, char* buffer, size_t size) override {
    ssize_t got;
    do {
      // 0 means the peer closed in order, and -1 is an error with errno set.
      got = ::recv(static_cast<int>(socket), buffer, size, 0);
    } while (got < 0 && errno == EINTR);
    return got;
  }

  std::optional<uint32_t> localAddress(SocketHandle socket) override { return addressOf(socket, false); }
  std::optional<uint32_t> peerAddress(SocketHandle socket) override { return addressOf(socket, true); }

  int64_t nowMs() override {
    using namespace std::chrono;
    // The steady clock suits intervals only, not the time of day.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }

  std::unique_ptr<TlsSession> startTls(SocketHandle socket, std::string_view host, const TlsSettings& settings,
                                       std::string& failure) override {
    return startTlsOnSocket(static_cast<int>(socket), host, settings, failure);
  }
};

}  // namespace

// PosixSocketLayer holds no state, so each call gives an independent layer.
std::unique_ptr<SocketLayer> makeSystemSocketLayer() { return std::make_unique<PosixSocketLayer>(); }

}  // namespace tamiral
