// Client TLS over OpenSSL 3 on a connected socket, shared by the systems
// that build with OpenSSL. What differs between them (where the trusted
// authorities are, how receives are bounded, what must be held back around
// the library's socket calls) comes through OpenSslSocket.
#pragma once

#include <openssl/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sockets.h"

namespace tamiral {

class OpenSslSocket {
 public:
  virtual ~OpenSslSocket() = default;
  // What the library takes as the socket's descriptor.
  virtual int descriptor() const = 0;
  // Adds the system's trusted authorities to the context's store.
  virtual void trustSystemAuthorities(SSL_CTX* context) = 0;
  // Bounds each blocking receive (0: no bound).
  virtual void boundReceives(int milliseconds) = 0;
  // Runs one library call that may touch the socket.
  virtual int call(const std::function<int()>& work) { return work(); }
};

// Peers are verified unless the settings say not to: the system's trusted
// authorities plus the settings' own, the host name, TLS 1.2 at least.
std::unique_ptr<TlsSession> startOpenSslSession(std::unique_ptr<OpenSslSocket> socket, std::string_view host,
                                                const TlsSettings& settings, std::string& failure);

}  // namespace tamiral
