/*
 * Carries out the script network commands using Network and the runtime's handle table. CONECTA
 * and SERVE read a handle and a port, clear the handle, and then store a ConnectionStream for the
 * new socket; ATIVASSL swaps a handle's socket for a TLS connection to the last host and port that
 * CONECTA recorded. OBSERVA and IP only inspect a handle or the keyboard and put the answer in a
 * variable. Failures write and speak a message and return false, except in CONECTA's & form, which
 * reports through ioStatus and returns true.
 */
#include "net/network_commands.h"

#include <optional>
#include <string>

#include "console/talking_console.h"
#include "engine/readers.h"
#include "net/connection_stream.h"
#include "text/cp1252.h"
#include "text/text.h"

namespace tamiral {

namespace {

constexpr std::string_view kConnectionError = "Erro de conexao";
constexpr std::string_view kPortError = "Erro na porta TCP/IP";

// CONECTA & leaves these in ioStatus.
constexpr int32_t kQuietConnected = 0;
constexpr int32_t kQuietConnectionFailed = 1;
constexpr int32_t kQuietBadPort = 2;

bool fail(Runtime& rt, std::string_view message) {
  rt.console.writeLineAndSpeak(message);
  return false;
}

// Keeps the low 16 bits: 65616 (65536 + 80) becomes 80, and -1 becomes 65535.
uint16_t lowBits(int32_t port) { return static_cast<uint16_t>(static_cast<uint32_t>(port) & 0xFFFF); }

// A handle given a new connection lets go of what it held first; the TLS
// mode of the command that opens it stays as it was.
void clearHandleKeepingTlsMode(Runtime& rt, int handle) {
  bool tlsMode = rt.net.tlsMode;
  rt.handles.close(handle);
  rt.net.tlsMode = tlsMode;
}

void putConnection(Runtime& rt, int handle, SocketHandle socket) {
  rt.handles.put(handle, std::make_unique<ConnectionStream>(rt.net, socket), true);
}

// Why the TLS handshake failed, written (not spoken) under the message.
void writeTlsFailure(Runtime& rt) {
  if (!rt.net.tlsFailure().empty()) rt.console.writeLine("TLS: " + utf8ToCp1252(rt.net.tlsFailure()));
}

ConnectionStream* connectionOn(Runtime& rt, int handle) {
  HandleRecord& record = rt.handles.at(handle);
  // A closed handle, a file handle or a record with no stream all give null, so callers check only
  // the pointer.
  if (!record.open || !record.isConnection || !record.stream) return nullptr;
  return record.stream->connection();
}

}  // namespace

bool cmdInternet(Runtime& rt, std::string_view args) {
  if (equalsKeyword(args, "INICIA")) {
    rt.net.startup();
    return true;
  }
  if (equalsKeyword(args, "TERMINA")) {
    rt.net.cleanup();
    return true;
  }
  return false;
}

bool cmdConecta(Runtime& rt, std::string_view args) {
  Network& net = rt.net;
  // SSL sets tlsMode on the process's Network, so later CONECTA lines without SSL also open TLS
  // while it stays set.
  if (startsWithKeyword(args, "SSL ")) {
    net.tlsMode = true;
    args.remove_prefix(4);
  }
  // A trailing & chooses the quiet form: failures return true and leave a status in ioStatus
  // instead of a message.
  bool quiet = !args.empty() && args.back() == '&';
  if (quiet) args.remove_suffix(1);
  // In the loud form a TLS failure's reason follows the message; in the quiet form every failure
  // except a bad port sets status 1.
  auto connectionFailed = [&]() {
    if (!quiet) {
      rt.console.writeLineAndSpeak(kConnectionError);
      if (net.tlsMode) writeTlsFailure(rt);
      return false;
    }
    rt.run.ioStatus = kQuietConnectionFailed;
    return true;
  };
  std::optional<int> handle = takeHandle(args);
  // A handle with nothing after it cannot name a host.
  if (!handle || args.empty()) return connectionFailed();
  std::optional<std::string> host = takeValue(rt.vars, args);
  if (!host) return connectionFailed();
  // lastHost is recorded before the port is checked, so a later ATIVASSL uses this host even when
  // this CONECTA fails.
  net.lastHost = *host;
  std::optional<std::string> portText = takeValue(rt.vars, args);
  if (!portText) return connectionFailed();
  std::optional<int32_t> port = toInt(*portText);
  // A port that is not a number is the only failure with its own message and status 2.
  if (!port) {
    if (!quiet) return fail(rt, kPortError);
    rt.run.ioStatus = kQuietBadPort;
    return true;
  }
  net.lastPort = lowBits(*port);
  // The handle is cleared before connecting, so a failed connection leaves it closed, not holding
  // its old connection.
  clearHandleKeepingTlsMode(rt, *handle);
  SocketHandle socket = net.tlsMode ? net.connectTls(net.lastHost, net.lastPort)
                                    : net.connectTcp(net.lastHost, net.lastPort);
  if (socket == kNoSocket) return connectionFailed();
  putConnection(rt, *handle, socket);
  // Only the quiet form writes status 0; the loud form leaves ioStatus untouched.
  if (quiet) rt.run.ioStatus = kQuietConnected;
  return true;
}

// Puts the handle's connection on TLS with a new connection to the last
// host and port. It succeeds even when that fails: reads and writes on the
// handle fail then. A handle without a connection is left alone.
bool cmdAtivaSsl(Runtime& rt, std::string_view args) {
  std::optional<int> handle = takeHandle(args);
  if (!handle) return false;
  ConnectionStream* connection = connectionOn(rt, *handle);
  if (!connection) return true;
  // The old socket goes first; when the TLS connection fails, the stream is handed kNoSocket.
  connection->dropSocket();
  connection->useSocket(rt.net.connectTls(rt.net.lastHost, rt.net.lastPort));
  return true;
}

bool cmdServe(Runtime& rt, std::string_view args) {
  Network& net = rt.net;
  std::optional<int> handle = takeHandle(args);
  if (!handle || args.empty()) return fail(rt, kConnectionError);
  std::optional<std::string> portText = takeValue(rt.vars, args);
  if (!portText) return fail(rt, kConnectionError);
  std::optional<int32_t> port = toInt(*portText);
  // Port 0 would listen where no client can know to come.
  if (!port || lowBits(*port) == 0) return fail(rt, kPortError);
  SocketHandle listener = net.listenTcp(lowBits(*port));
  if (listener == kNoSocket) return fail(rt, kConnectionError);
  SocketHandle socket = net.acceptTcp(listener);
  // The listener is closed right after its one accept, so each SERVE serves exactly one client.
  net.closeConnection(listener);
  if (socket == kNoSocket) return fail(rt, kConnectionError);
  clearHandleKeepingTlsMode(rt, *handle);
  putConnection(rt, *handle, socket);
  return true;
}

bool cmdObserva(Runtime& rt, std::string_view args) {
  bool keyboard = startsWithKeyword(args, "TECLADO ");
  std::optional<int> handle;
  if (keyboard) {
    // Removes the keyword and its space, 8 characters.
    args.remove_prefix(8);
  } else if (!(handle = takeHandle(args))) {
    return false;
  }
  args = trimBlanks(args);
  std::optional<VarSlot> slot = takeVariable(rt.vars, args);
  // Anything left after the variable makes the line invalid.
  if (!slot || !args.empty()) return false;
  bool ready = false;
  if (keyboard) {
    ready = rt.console.keyPressed();
  } else {
    HandleRecord& record = rt.handles.at(*handle);
    // A handle that is not an open connection reads as not ready instead of failing the command.
    ready = record.open && record.isConnection && record.stream && record.stream->hasData();
  }
  rt.vars.set(*slot, ready ? "1" : "0");
  return true;
}

bool cmdIp(Runtime& rt, std::string_view args) {
  bool local = startsWithKeyword(args, "LOCAL ");
  if (local) {
    args.remove_prefix(6);
  } else if (startsWithKeyword(args, "REMOTO ")) {
    args.remove_prefix(7);
  } else {
    return false;
  }
  args = trimBlanks(args);
  std::optional<int> handle = takeHandle(args);
  std::optional<VarSlot> slot = handle ? takeVariable(rt.vars, args) : std::nullopt;
  if (!slot) return false;
  ConnectionStream* connection = connectionOn(rt, *handle);
  // A handle whose ATIVASSL connection failed holds no socket and fails here.
  if (!connection || connection->socket() == kNoSocket) return false;
  SocketLayer& sockets = rt.net.sockets();
  std::optional<uint32_t> address =
      local ? sockets.localAddress(connection->socket()) : sockets.peerAddress(connection->socket());
  if (!address) return false;
  rt.vars.set(*slot, dottedAddress(*address));
  return true;
}

}  // namespace tamiral
