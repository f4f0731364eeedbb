#include "platform/linux/tls_session.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace tamiral {
namespace {

// A peer that takes the connection and never says a word must not hold the
// program in the handshake for ever.
TEST(TlsSession, AHandshakeWithASilentPeerEndsAtItsTimeOut) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof where;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&where), size), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&where), &size), 0);

  std::unique_ptr<SocketLayer> sockets = makeSystemSocketLayer();
  SocketHandle client = sockets->connect(htonl(INADDR_LOOPBACK), ntohs(where.sin_port));
  ASSERT_NE(client, kNoSocket);
  TlsSettings settings;
  settings.handshakeTimeoutMs = 200;
  std::string failure;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(startTlsOnSocket(static_cast<int>(client), "localhost", settings, failure), nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_FALSE(failure.empty());
  sockets->close(client);
  close(listener);
}

}  // namespace
}  // namespace tamiral
