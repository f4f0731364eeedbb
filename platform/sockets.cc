/*
 * Supplies a socket layer with no network, where every connection, look-up and TLS start fails and
 * addresses read as all ones. It also formats network-order addresses as dotted text.
 */
#include "platform/sockets.h"

#include <cstring>

namespace tamiral {

namespace {

class NoSocketLayer : public SocketLayer {
 public:
  uint32_t parseDottedAddress(std::string_view) override { return 0xFFFFFFFFu; }
  uint32_t lookUpName(std::string_view) override { return 0; }
  SocketHandle connect(uint32_t, uint16_t) override { return kNoSocket; }
  SocketHandle listen(uint16_t, int) override { return kNoSocket; }
  SocketHandle accept(SocketHandle) override { return kNoSocket; }
  void close(SocketHandle) override {}
  bool waitReadable(SocketHandle, int64_t) override { return false; }
  int64_t send(SocketHandle, const char*, size_t) override { return -1; }
  int64_t receive(SocketHandle, char*, size_t) override { return -1; }
  std::optional<uint32_t> localAddress(SocketHandle) override { return std::nullopt; }
  std::optional<uint32_t> peerAddress(SocketHandle) override { return std::nullopt; }
  // No clock either: time never advances here.
  int64_t nowMs() override { return 0; }
  std::unique_ptr<TlsSession> startTls(SocketHandle, std::string_view, const TlsSettings&,
                                       std::string& failure) override {
    failure = "no network";
    return nullptr;
  }
};

}  // namespace

std::unique_ptr<SocketLayer> makeNoSocketLayer() { return std::make_unique<NoSocketLayer>(); }

std::string dottedAddress(uint32_t address) {
  unsigned char bytes[4];
  std::memcpy(bytes, &address, sizeof bytes);
  std::string text;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) text += '.';
    text += std::to_string(bytes[i]);
  }
  return text;
}

}  // namespace tamiral
