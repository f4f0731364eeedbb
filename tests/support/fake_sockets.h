// In-memory sockets for tests and the fuzzer. Every connection plays a copy
// of its server's script: pieces of bytes its receives take in order (one
// piece at most per receive), where an empty piece stands for one wait that
// finds nothing; after the last piece the peer closes or stays silent. What
// the program sends is kept. Time moves only by the waits.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/sockets.h"

namespace tamiral {

class FakeSocketLayer : public SocketLayer {
 public:
  struct Peer {
    std::deque<std::string> incoming;
    size_t taken = 0;  // bytes of the first piece already received
    bool closesAtEnd = true;
    bool refusesWrites = false;
    std::string sent;
    bool open = true;
    bool tls = false;
    bool listener = false;
    uint16_t port = 0;
  };

  // Host names and their addresses (network order); others are not found.
  std::map<std::string, uint32_t> names;
  // Connections to these ports play the peer's script; others are refused.
  std::map<uint16_t, Peer> servers;
  // When set, every port answers with this script.
  std::optional<Peer> everyPort;
  // The clients a listener accepts, in order; then everyClient, when set.
  std::deque<Peer> clients;
  std::optional<Peer> everyClient;
  // Every socket made, by number (listeners included).
  std::vector<Peer> sockets;
  // Handshakes fail with this reason when it is not empty.
  std::string tlsRefusal;
  // Error classes TLS reads give, one per read, before reads go on plainly.
  std::deque<int> tlsReadErrors;
  TlsSettings lastTlsSettings;
  std::string lastTlsHost;
  uint32_t lastAddress = 0;
  int64_t clockMs = 0;

  uint32_t parseDottedAddress(std::string_view text) override {
    uint32_t parts[4] = {};
    size_t part = 0;
    bool digit = false;
    for (char c : text) {
      if (c == '.' && digit && part < 3) {
        ++part;
        digit = false;
      } else if (c >= '0' && c <= '9' && parts[part] * 10 + static_cast<uint32_t>(c - '0') <= 255) {
        parts[part] = parts[part] * 10 + static_cast<uint32_t>(c - '0');
        digit = true;
      } else {
        return 0xFFFFFFFFu;
      }
    }
    if (part != 3 || !digit) return 0xFFFFFFFFu;
    unsigned char bytes[4] = {static_cast<unsigned char>(parts[0]), static_cast<unsigned char>(parts[1]),
                              static_cast<unsigned char>(parts[2]), static_cast<unsigned char>(parts[3])};
    uint32_t address;
    std::memcpy(&address, bytes, 4);
    return address;
  }

  uint32_t lookUpName(std::string_view name) override {
    auto found = names.find(std::string(name));
    return found == names.end() ? 0 : found->second;
  }

  SocketHandle connect(uint32_t address, uint16_t port) override {
    lastAddress = address;
    if (address == 0xFFFFFFFFu) return kNoSocket;
    auto server = servers.find(port);
    if (server == servers.end() && !everyPort) return kNoSocket;
    Peer peer = server != servers.end() ? server->second : *everyPort;
    peer.port = port;
    return add(std::move(peer));
  }

  SocketHandle listen(uint16_t port, int) override {
    Peer listener;
    listener.listener = true;
    listener.port = port;
    return add(std::move(listener));
  }

  SocketHandle accept(SocketHandle listener) override {
    if (!valid(listener) || (clients.empty() && !everyClient)) return kNoSocket;
    Peer client = clients.empty() ? *everyClient : std::move(clients.front());
    if (!clients.empty()) clients.pop_front();
    client.port = at(listener).port;
    return add(std::move(client));
  }

  void close(SocketHandle socket) override {
    if (valid(socket)) at(socket).open = false;
  }

  bool waitReadable(SocketHandle socket, int64_t microseconds) override {
    if (!valid(socket)) return false;
    Peer& peer = at(socket);
    if (peer.listener) return !clients.empty() || everyClient;
    if (!peer.incoming.empty() && !peer.incoming.front().empty()) return true;
    if (!peer.incoming.empty()) {
      peer.incoming.pop_front();
    } else if (peer.closesAtEnd) {
      return true;
    }
    clockMs += microseconds / 1000;
    return false;
  }

  int64_t send(SocketHandle socket, const char* data, size_t size) override {
    if (!valid(socket) || at(socket).refusesWrites) return -1;
    at(socket).sent.append(data, size);
    return static_cast<int64_t>(size);
  }

  int64_t receive(SocketHandle socket, char* buffer, size_t size) override {
    if (!valid(socket)) return -1;
    Peer& peer = at(socket);
    while (!peer.incoming.empty() && peer.incoming.front().empty()) peer.incoming.pop_front();
    if (peer.incoming.empty()) return peer.closesAtEnd ? 0 : -1;
    const std::string& piece = peer.incoming.front();
    size_t take = std::min(size, piece.size() - peer.taken);
    std::memcpy(buffer, piece.data() + peer.taken, take);
    peer.taken += take;
    if (peer.taken == piece.size()) {
      peer.incoming.pop_front();
      peer.taken = 0;
    }
    return static_cast<int64_t>(take);
  }

  std::optional<uint32_t> localAddress(SocketHandle socket) override {
    if (!valid(socket) || !at(socket).open) return std::nullopt;
    return parseDottedAddress("10.0.0.2");
  }
  std::optional<uint32_t> peerAddress(SocketHandle socket) override {
    if (!valid(socket) || !at(socket).open) return std::nullopt;
    return lastAddress;
  }

  int64_t nowMs() override { return clockMs; }

  std::unique_ptr<TlsSession> startTls(SocketHandle socket, std::string_view host, const TlsSettings& settings,
                                       std::string& failure) override {
    lastTlsSettings = settings;
    lastTlsHost = host;
    if (!valid(socket) || !tlsRefusal.empty()) {
      failure = tlsRefusal.empty() ? "no socket" : tlsRefusal;
      return nullptr;
    }
    at(socket).tls = true;
    return std::make_unique<PlainSession>(*this, socket);
  }

  Peer& at(SocketHandle socket) { return sockets[static_cast<size_t>(socket)]; }
  bool valid(SocketHandle socket) const { return socket >= 0 && static_cast<size_t>(socket) < sockets.size(); }

 private:
  // TLS without the cryptography: the same bytes, marked as going through TLS.
  class PlainSession : public TlsSession {
   public:
    PlainSession(FakeSocketLayer& layer, SocketHandle socket) : layer_(layer), socket_(socket) {}
    TlsResult read(char* buffer, size_t size) override {
      if (!layer_.tlsReadErrors.empty()) {
        int error = layer_.tlsReadErrors.front();
        layer_.tlsReadErrors.pop_front();
        return {-1, error};
      }
      int64_t got = layer_.receive(socket_, buffer, size);
      return {got, got > 0 ? kTlsOk : kTlsClosed};
    }
    TlsResult write(const char* data, size_t size) override {
      int64_t put = layer_.send(socket_, data, size);
      return {put, put > 0 ? kTlsOk : kTlsSystemCall};
    }
    bool pending() override { return false; }

   private:
    FakeSocketLayer& layer_;
    SocketHandle socket_;
  };

  SocketHandle add(Peer peer) {
    sockets.push_back(std::move(peer));
    return static_cast<SocketHandle>(sockets.size() - 1);
  }
};

}  // namespace tamiral
