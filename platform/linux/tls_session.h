// Client TLS with OpenSSL on a connected socket.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/sockets.h"

namespace tamiral {

std::unique_ptr<TlsSession> startTlsOnSocket(int fd, std::string_view host, const TlsSettings& settings,
                                             std::string& failure);

}  // namespace tamiral
