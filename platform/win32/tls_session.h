// Client TLS with OpenSSL on a connected WinSock socket; only in builds that
// have OpenSSL (tools/build-openssl-mingw.sh).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/sockets.h"

namespace tamiral {

std::unique_ptr<TlsSession> startTlsOnSocket(SocketHandle socket, std::string_view host, const TlsSettings& settings,
                                             std::string& failure);

}  // namespace tamiral
