/*
 * Wraps a SocketLayer for the runtime: looking up hosts, opening plain and TLS connections,
 * listening for one client, and sending and receiving either straight on the socket or through the
 * TlsSession when the socket is the one the TLS link runs on. starts_ counts startup calls and
 * lets connecting and listening go ahead only while it is above zero. Waits go through the
 * console's delay, so keys and sound carry on while a read waits. TLS reads and writes retry when
 * the session wants the same direction again and return after a pause when it wants the other one.
 */
#include "net/network.h"

#include "console/talking_console.h"
#include "platform/file_system.h"
#include "text/cp1252.h"
#include "text/text.h"

namespace tamiral {

Network::~Network() { tlsEnd(); }

bool Network::startup() {
  ++starts_;
  return true;
}

void Network::cleanup() {
  // Stays at zero, so extra cleanups do not have to be made up by later starts.
  if (starts_ > 0) --starts_;
}

uint32_t Network::resolveHost(std::string_view host) {
  // A zero byte would cut the name short on its way to the system.
  if (host.empty() || host.size() > kMaxHostLength || host.find('\0') != std::string_view::npos) return 0;
  if (isDigit(host.front())) return sockets_->parseDottedAddress(host);
  // Host texts are CP1252 and are converted to UTF-8 only for the lookup.
  return sockets_->lookUpName(cp1252ToUtf8(host));
}

void Network::setWaitAfterConnect() {
  netWaitUs_ = kDefaultWaitUs;
  std::string setting = console_.readSetting("TAMIRAL", "TIMEOUT_REDE");
  // An unset setting keeps 20000 µs, and so does a setting that is not a number.
  if (!setting.empty()) netWaitUs_ = toInt(setting).value_or(kDefaultWaitUs);
}

SocketHandle Network::connectTcp(std::string_view host, uint16_t port) {
  if (starts_ == 0) return kNoSocket;
  uint32_t address = resolveHost(host);
  if (address == 0) return kNoSocket;
  SocketHandle socket = sockets_->connect(address, port);
  // The wait is read again after each successful connection, so a changed setting applies from the
  // next connection on.
  if (socket != kNoSocket) setWaitAfterConnect();
  return socket;
}

SocketHandle Network::connectTls(std::string_view host, uint16_t port) {
  tlsFailure_.clear();
  SocketHandle socket = connectTcp(host, port);
  if (socket == kNoSocket) return kNoSocket;
  if (tlsHandshake(socket, host)) return socket;
  // A failed handshake also closes the TCP connection under it, so the caller never gets a socket
  // that is open without TLS.
  sockets_->close(socket);
  tlsEnd();
  return kNoSocket;
}

SocketHandle Network::listenTcp(uint16_t port) {
  if (starts_ == 0) return kNoSocket;
  return sockets_->listen(port, 3);
}

SocketHandle Network::acceptTcp(SocketHandle listener) {
  if (listener == kNoSocket) return kNoSocket;
  while (!sockets_->waitReadable(listener, 0)) nap(listener);
  return sockets_->accept(listener);
}

void Network::closeConnection(SocketHandle socket) {
  if (socket < 0) return;
  // Closing the socket that carries the TLS link also ends the process's one TLS session.
  if (socket == tlsSocket_) tlsEnd();
  sockets_->close(socket);
}

bool Network::canRead(SocketHandle socket) {
  // Bytes the TLS link already holds would not show as readable on the socket, so they count as
  // waiting data.
  if (tlsPending()) return true;
  bool readable = sockets_->waitReadable(socket, netWaitUs_);
  console_.keyPressed();  // keeps the console alive; the answer is not needed
  return readable;
}

int64_t Network::sendBytes(SocketHandle socket, const char* data, size_t size) {
  // Only the socket carrying the TLS link goes through the session; any other socket stays plain
  // even while TLS is active.
  if (tls_ && socket == tlsSocket_) return tlsWrite(data, size).count;
  return sockets_->send(socket, data, size);
}

int64_t Network::receiveBytes(SocketHandle socket, char* buffer, size_t size) {
  if (tls_ && socket == tlsSocket_) return tlsRead(buffer, size).count;
  return sockets_->receive(socket, buffer, size);
}

bool Network::sendText(SocketHandle socket, std::string_view text) {
  // A send that moves zero bytes counts as failure, so empty text returns false.
  return socket >= 0 && sendBytes(socket, text.data(), text.size()) > 0;
}

bool Network::sendLine(SocketHandle socket, std::string_view text) {
  std::string line(text);
  line += "\r\n";
  return sendText(socket, line);
}

void Network::nap(SocketHandle socket) {
  int64_t start = sockets_->nowMs();
  console_.delayMs(kNapMs);
  // Example: if the console's delay returns after 30 ms, the socket wait covers the remaining 70
  // ms as 70000 µs.
  int64_t left = kNapMs - (sockets_->nowMs() - start);
  if (left > 0) sockets_->waitReadable(socket, left * 1000);
}

void Network::pauseMs(int milliseconds) { console_.delayMs(milliseconds); }

TlsSettings Network::tlsSettings(std::string& failure) {
  TlsSettings settings;
  std::string verify = console_.readSetting("TAMIRAL", "TLS_VERIFICA");
  // Verification stays on unless the setting starts with N or n; an empty setting keeps it on.
  settings.verify = verify.empty() || upperPtChar(verify.front()) != 'N';
  std::string extra = console_.readSetting("TAMIRAL", "TLS_CERTIFICADOS");
  // Extra authorities are read only while verifying; a named file that cannot be read sets
  // failure, and the handshake stops.
  if (settings.verify && !extra.empty()) {
    std::optional<std::string> pem = readWholeFile(fs_, extra);
    if (!pem) failure = "cannot read " + cp1252ToUtf8(fs_.nativePath(extra));
    settings.extraAuthorities = pem.value_or("");
  }
  return settings;
}

// A new handshake replaces the link: the socket it ran on is read and
// written plainly from then on.
bool Network::tlsHandshake(SocketHandle socket, std::string_view host) {
  tlsEnd();
  tlsFailure_.clear();
  TlsSettings settings = tlsSettings(tlsFailure_);
  if (!tlsFailure_.empty()) return false;
  tls_ = sockets_->startTls(socket, cp1252ToUtf8(host), settings, tlsFailure_);
  if (!tls_) return false;
  tlsSocket_ = socket;
  return true;
}

void Network::tlsEnd() {
  tls_.reset();
  tlsSocket_ = kNoSocket;
}

bool Network::tlsPending() { return tls_ && tls_->pending(); }

TlsResult Network::tlsRead(char* buffer, size_t size) {
  for (;;) {
    TlsResult result = tls_->read(buffer, size);
    switch (result.error) {
      case kTlsOk:
        return result;
      case kTlsWantRead:
        // The session needs more input: pause one nap and try the read again.
        pauseMs(kNapMs);
        continue;
      case kTlsWantWrite:
        // A read that needs a write pauses once and hands the session's result back instead of
        // looping.
        pauseMs(kNapMs);
        return result;
      // A system error or a closed link gives -1 without a message; any other error is also
      // written to the console.
      case kTlsSystemCall:
      case kTlsClosed:
        return {-1, result.error};
      default:
        console_.writeLine("Erro SSL: " + decimal(result.error));
        return {-1, result.error};
    }
  }
}

TlsResult Network::tlsWrite(const char* data, size_t size) {
  for (;;) {
    TlsResult result = tls_->write(data, size);
    switch (result.error) {
      case kTlsOk:
        return result;
      case kTlsWantWrite:
        pauseMs(kNapMs);
        continue;
      // Mirrors the read: a write that needs a read pauses once and returns the session's result.
      case kTlsWantRead:
        pauseMs(kNapMs);
        return result;
      default:
        return {-1, result.error};
    }
  }
}

}  // namespace tamiral
