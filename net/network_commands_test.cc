/*
 * Runs script lines through exec against the fake socket layer to check the network commands from
 * end to end: connecting, writing and reading through handles, the messages and ioStatus values of
 * failed connections, host lookup and port truncation, the start count, TLS mode and settings, TLS
 * read retries, ATIVASSL, SERVE, OBSERVA and IP. The fake records, for each socket, what was sent
 * to it, whether it is still open and whether it ran TLS.
 */
#include "net/network_commands.h"

#include <gtest/gtest.h>

#include "text/cp1252.h"
#include "tests/support/fake_network_fixture.h"
#include "tests/support/temp_folder.h"

namespace tamiral {
namespace {

using namespace std::string_literals;

class NetworkCommandsTest : public FakeNetworkTest {
 protected:
  NetworkCommandsTest() {
    // Port 80 sends two CRLF lines and port 443 sends one; the TLS tests connect to 443.
    sockets->servers[80] = peer({"linha um\r\n", "linha dois\r\n"});
    sockets->servers[443] = peer({"seguro\r\n"});
  }
  // The fake's newest socket, which is the one the last command opened.
  FakeSocketLayer::Peer& lastSocket() { return sockets->sockets.back(); }
  int32_t ioStatus() const { return rt.run.ioStatus; }
};

TEST_F(NetworkCommandsTest, ConnectWriteReadAndClose) {
  ASSERT_TRUE(exec("CONECTA #1 \"10.0.0.1\" 80"));
  FakeSocketLayer::Peer& server = lastSocket();
  EXPECT_FALSE(server.tls);
  EXPECT_TRUE(exec("ESCREVE #1 \"a\" \"b\""));
  // With & no line end is sent; the bare ESCREVE that follows supplies it, giving sem fim followed
  // by CRLF.
  EXPECT_TRUE(exec("ESCREVE #1 \"sem fim\" &"));
  EXPECT_TRUE(exec("ESCREVE #1"));
  EXPECT_EQ(server.sent, "ab\r\nsem fim\r\n");
  EXPECT_TRUE(exec("LE #1 $x"));
  EXPECT_EQ(var("$x"), "linha um");
  EXPECT_TRUE(exec("LE #1 $x"));
  // The second line reads with status 0; the third finds the peer closed, sets status 1 and
  // empties the variable.
  EXPECT_EQ(ioStatus(), 0);
  EXPECT_TRUE(exec("LE #1 $x"));
  EXPECT_EQ(ioStatus(), 1);
  EXPECT_EQ(var("$x"), "");
  EXPECT_TRUE(exec("FECHA #1"));
  EXPECT_FALSE(server.open);
  EXPECT_FALSE(exec("ESCREVE #1 \"x\""));
  // Writing to a closed handle fails with the file-processing message.
  EXPECT_EQ(console.written, "Erro no processamento de arquivo\n");
}

TEST_F(NetworkCommandsTest, PortsHostsAndHandlesThatDoNotConnect) {
  struct Case {
    std::string line;
    int32_t quietStatus;   // ioStatus after the & form
    std::string message;   // written by the form without &
  } cases[] = {
      {"CONECTA #1 \"10.0.0.1\" \"abc\"", 2, "Erro na porta TCP/IP"},
      {"CONECTA #1 \"10.0.0.1\" 81", 1, "Erro de conexao"},
      {"CONECTA #1 \"10.0.0.1\"", 1, "Erro de conexao"},
      {"CONECTA #12 \"10.0.0.1\" 80", 1, "Erro de conexao"},
      {"CONECTA #1", 1, "Erro de conexao"},
      {"CONECTA \"10.0.0.1\" 80", 1, "Erro de conexao"},
      {"CONECTA #1 \"nenhum.exemplo\" 80", 1, "Erro de conexao"},
      {"CONECTA #1 \"1nome.exemplo\" 80", 1, "Erro de conexao"},  // a digit first: never looked up
      {"CONECTA #1 \"" + std::string(129, 'a') + "\" 80", 1, "Erro de conexao"},
      {"CONECTA #1 \"servidor\0x\" 80"s, 1, "Erro de conexao"},
  };
  // A lookup that gives 0 counts as not found.
  sockets->names["nenhum.exemplo"] = 0;
  sockets->names["1nome.exemplo"] = sockets->parseDottedAddress("10.0.0.1");
  // The name would resolve, but at 129 characters it is past kMaxHostLength and is never looked
  // up.
  sockets->names[std::string(129, 'a')] = sockets->parseDottedAddress("10.0.0.1");
  // Registered so that the zero byte, which makes resolveHost refuse the text, is the only thing
  // that stops the connection.
  sockets->names["servidor"] = sockets->parseDottedAddress("10.0.0.1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Seeded with 7 so that each quiet case has to overwrite the status.
    rt.run.ioStatus = 7;
    // Each case runs twice: with & it returns true and sets quietStatus; without & it fails and
    // both writes and speaks the message.
    EXPECT_TRUE(exec(c.line + " &"));
    EXPECT_EQ(ioStatus(), c.quietStatus);
    console.written.clear();
    console.spoken.clear();
    EXPECT_FALSE(exec(c.line));
    EXPECT_EQ(console.written, c.message + "\n");
    EXPECT_EQ(console.spoken, std::vector<std::string>{c.message});
  }
  // None of the failed lines left handle 1 open.
  EXPECT_FALSE(rt.handles.at(1).open);
}

TEST_F(NetworkCommandsTest, NamesAreLookedUpAndPortsKeepTheirLow16Bits) {
  sockets->names["servidor.exemplo"] = sockets->parseDottedAddress("10.1.2.3");
  rt.run.ioStatus = 7;
  ASSERT_TRUE(exec("CONECTA #1 \"servidor.exemplo\" 65616"));  // 65536 + 80
  EXPECT_EQ(lastSocket().port, 80);
  EXPECT_EQ(ioStatus(), 7);  // the form without & leaves it alone
  ASSERT_TRUE(exec("IP REMOTO #1 $r"));
  EXPECT_EQ(var("$r"), "10.1.2.3");
  ASSERT_TRUE(exec("IP LOCAL #1 $l"));
  EXPECT_EQ(var("$l"), "10.0.0.2");
  ASSERT_TRUE(exec("CONECTA #2 \"servidor.exemplo\" 80 &"));
  EXPECT_EQ(ioStatus(), 0);
}

TEST_F(NetworkCommandsTest, NothingConnectsOrServesBeforeTheSocketLayerStarts) {
  // Brings the start count to zero, so connecting and serving have to fail.
  rt.net.cleanup();
  sockets->clients.push_back(peer({"x\n"}));
  EXPECT_FALSE(exec("CONECTA #1 \"10.0.0.1\" 80"));
  EXPECT_FALSE(exec("SERVE #1 90"));
  EXPECT_EQ(console.written, "Erro de conexao\nErro de conexao\n");
  // Starts nest: two starts need two ends.
  EXPECT_TRUE(exec("INTERNET INICIA"));
  EXPECT_TRUE(exec("internet inicia"));
  EXPECT_TRUE(exec("INTERNET TERMINA"));
  // Two starts and one end leave a count of one, so this connects.
  EXPECT_TRUE(exec("CONECTA #1 \"10.0.0.1\" 80"));
  EXPECT_TRUE(exec("INTERNET TERMINA"));
  // The second end brings the count back to zero, so the quiet connect reports status 1.
  EXPECT_TRUE(exec("CONECTA #2 \"10.0.0.1\" 80 &"));
  EXPECT_EQ(ioStatus(), 1);
  // INTERNET takes exactly one known keyword; an extra word, no word or an unknown word fails.
  for (std::string_view line : {"INTERNET INICIA agora", "INTERNET", "INTERNET COMECA"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(exec(line));
  }
}

TEST_F(NetworkCommandsTest, TlsModeLastsFromConectaSslToTheNextClose) {
  ASSERT_TRUE(exec("CONECTA SSL #1 \"10.0.0.1\" 443"));
  EXPECT_TRUE(lastSocket().tls);
  EXPECT_TRUE(exec("LE #1 $x"));
  EXPECT_EQ(var("$x"), "seguro");
  ASSERT_TRUE(exec("CONECTA #2 \"10.0.0.1\" 80"));
  EXPECT_TRUE(lastSocket().tls);  // still in TLS mode
  ASSERT_TRUE(exec("FECHA #2"));
  // FECHA #2 ended TLS mode, so this connection is plain.
  ASSERT_TRUE(exec("CONECTA #3 \"10.0.0.1\" 80"));
  EXPECT_FALSE(lastSocket().tls);
  // The TLS layer was given the host text from the script line, and verification is on by default.
  EXPECT_EQ(sockets->lastTlsHost, "10.0.0.1");
  EXPECT_TRUE(sockets->lastTlsSettings.verify);
}

TEST_F(NetworkCommandsTest, TlsSettingsAndAFailedHandshake) {
  TempFolder folder;
  // The file is read and passed whole as the extra authorities.
  std::string authorities = folder.write("ca.pem", "-----BEGIN CERTIFICATE-----\n");
  console.settings[{"TAMIRAL", "TLS_CERTIFICADOS"}] = authorities;
  ASSERT_TRUE(exec("CONECTA SSL #1 \"10.0.0.1\" 443"));
  EXPECT_EQ(sockets->lastTlsSettings.extraAuthorities, "-----BEGIN CERTIFICATE-----\n");
  EXPECT_TRUE(sockets->lastTlsSettings.verify);

  // Points to a file that does not exist.
  console.settings[{"TAMIRAL", "TLS_CERTIFICADOS"}] = folder.path() + "/nenhum.pem";
  EXPECT_TRUE(exec("CONECTA SSL #2 \"10.0.0.1\" 443 &"));
  EXPECT_EQ(ioStatus(), 1);  // an authorities file that cannot be read fails, not ignored

  // A setting starting with n turns verification off, so the missing authorities file is no longer
  // read and the connection succeeds.
  console.settings[{"TAMIRAL", "TLS_VERIFICA"}] = "n";
  ASSERT_TRUE(exec("CONECTA SSL #2 \"10.0.0.1\" 443"));
  EXPECT_FALSE(sockets->lastTlsSettings.verify);

  // The fake refuses the next handshake with this reason.
  sockets->tlsRefusal = "certificate has expired";
  console.written.clear();
  console.spoken.clear();
  EXPECT_FALSE(exec("CONECTA SSL #3 \"10.0.0.1\" 443"));
  // The reason is written but not spoken, and the TCP socket under the failed handshake is closed.
  EXPECT_EQ(console.written, "Erro de conexao\nTLS: certificate has expired\n");
  EXPECT_EQ(console.spoken, std::vector<std::string>{"Erro de conexao"});
  EXPECT_FALSE(lastSocket().open);
}

TEST_F(NetworkCommandsTest, TlsReadsRetryWhenAskedAndReportOtherErrors) {
  sockets->servers[443] = peer({"um\r\n", "dois\r\n", "tres\r\n"});
  ASSERT_TRUE(exec("CONECTA SSL #1 \"10.0.0.1\" 443"));
  // Two want-read results come before the real read; each one pauses for one nap and retries.
  sockets->tlsReadErrors = {kTlsWantRead, kTlsWantRead};
  console.naps = 0;
  EXPECT_TRUE(exec("LE #1 $x"));
  EXPECT_EQ(var("$x"), "um");
  EXPECT_EQ(console.naps, 2);  // a pause of 100 ms before each try again
  // A closed link fails the read with status 1 and writes nothing to the console.
  sockets->tlsReadErrors = {kTlsClosed};
  EXPECT_TRUE(exec("LE #1 $x"));
  EXPECT_EQ(ioStatus(), 1);
  EXPECT_EQ(console.written, "");
  // An error code with no case of its own is written as Erro SSL with its number, and not spoken.
  sockets->tlsReadErrors = {1};
  EXPECT_TRUE(exec("LE #1 $x"));
  EXPECT_EQ(ioStatus(), 1);
  EXPECT_EQ(console.written, "Erro SSL: 1\n");
  EXPECT_TRUE(console.spoken.empty());
}

TEST_F(NetworkCommandsTest, AtivaSslReconnectsTheHandleOverTls) {
  ASSERT_TRUE(exec("CONECTA #1 \"10.0.0.1\" 443"));
  // The plain socket's index, kept to check that ATIVASSL closes it.
  size_t plain = sockets->sockets.size() - 1;
  ASSERT_TRUE(exec("ATIVASSL #1"));
  EXPECT_FALSE(sockets->sockets[plain].open);
  EXPECT_TRUE(lastSocket().tls);
  EXPECT_TRUE(exec("ESCREVE #1 \"oi\""));
  EXPECT_EQ(lastSocket().sent, "oi\r\n");
  sockets->tlsRefusal = "handshake failure";
  EXPECT_TRUE(exec("ATIVASSL #1"));  // succeeds; the handle then fails reads and writes
  // With no socket on the handle, writes and reads still return true but set status 1, and IP
  // fails.
  EXPECT_TRUE(exec("ESCREVE #1 \"oi\""));
  EXPECT_EQ(ioStatus(), 1);
  EXPECT_TRUE(exec("LE #1 $x"));
  EXPECT_EQ(ioStatus(), 1);
  EXPECT_FALSE(exec("IP REMOTO #1 $r"));
  // Without a handle, ATIVASSL fails outright.
  EXPECT_FALSE(exec("ATIVASSL"));
}

TEST_F(NetworkCommandsTest, ServeTakesOneClientAndKeepsTheKeysPressedMeanwhile) {
  // A key is queued before SERVE; the count at the end shows that waiting for a client leaves it
  // in place.
  console.feedKeys("q");
  sockets->clients.push_back(peer({"cliente\r\n"}));
  ASSERT_TRUE(exec("SERVE #4 7000"));
  // The fake creates the listener before the accepted socket, so the listener is second to last.
  EXPECT_TRUE(sockets->sockets[sockets->sockets.size() - 2].listener);
  EXPECT_FALSE(sockets->sockets[sockets->sockets.size() - 2].open);  // the listener goes
  EXPECT_TRUE(exec("LE #4 $x"));
  EXPECT_EQ(var("$x"), "cliente");
  EXPECT_TRUE(exec("ESCREVE #4 \"resposta\""));
  EXPECT_EQ(lastSocket().sent, "resposta\r\n");
  EXPECT_EQ(console.keys.size(), 1u);

  // A port that is not a number and port 0 both get the port message.
  for (std::string_view line : {"SERVE #4 \"abc\"", "SERVE #4 0"}) {
    console.written.clear();
    EXPECT_FALSE(exec(line));
    EXPECT_EQ(console.written, "Erro na porta TCP/IP\n");
  }
  // A missing port, a missing handle and handle #12 all get the connection message.
  for (std::string_view line : {"SERVE #4", "SERVE 7000", "SERVE #12 7000"}) {
    console.written.clear();
    EXPECT_FALSE(exec(line));
    EXPECT_EQ(console.written, "Erro de conexao\n");
  }
}

TEST_F(NetworkCommandsTest, ObservaSaysWhetherAKeyOrDataWaits) {
  // Empty pieces come before the data, so OBSERVA reports 0 until enough polls have passed for the
  // data to arrive.
  sockets->servers[90] = peer({"", "", "", "", "", "", "", "", "dados\n"}, false);
  ASSERT_TRUE(exec("CONECTA #1 \"10.0.0.1\" 90"));
  ASSERT_TRUE(exec("OBSERVA #1 $o"));
  EXPECT_EQ(var("$o"), "0");
  for (int i = 0; i < 8; ++i) exec("OBSERVA #1 $o");
  EXPECT_EQ(var("$o"), "1");
  // Reading the line empties the buffer, so OBSERVA goes back to 0.
  ASSERT_TRUE(exec("LE #1 $x"));
  ASSERT_TRUE(exec("OBSERVA #1 $o"));
  EXPECT_EQ(var("$o"), "0");

  TempFolder folder;
  std::string file = folder.write("a.txt", "linha\r\n");
  ASSERT_TRUE(exec("ABRE #3 \"" + file + "\""));
  // A file handle and a handle never opened both read as 0 instead of failing.
  ASSERT_TRUE(exec("OBSERVA #3 $o"));
  EXPECT_EQ(var("$o"), "0");
  ASSERT_TRUE(exec("OBSERVA #5 $o"));
  EXPECT_EQ(var("$o"), "0");

  ASSERT_TRUE(exec("OBSERVA TECLADO $k"));
  EXPECT_EQ(var("$k"), "0");
  console.feedKeys("a");
  ASSERT_TRUE(exec("observa teclado $k"));
  EXPECT_EQ(var("$k"), "1");
  EXPECT_EQ(console.keys.size(), 1u);  // the key stays for its reader

  // A missing handle, a missing variable, an extra word, TECLADO with no variable and a misspelled
  // keyword all fail.
  for (std::string_view line : {"OBSERVA $o", "OBSERVA #1", "OBSERVA #1 $o $p", "OBSERVA TECLADO", "OBSERVA TECLADOS $o"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(exec(line));
  }
}

TEST_F(NetworkCommandsTest, IpNeedsALiveConnection) {
  TempFolder folder;
  ASSERT_TRUE(exec("ABRE #3 \"" + folder.write("a.txt", "x") + "\""));
  // A file handle, a handle never opened, no handle, an unknown direction and a missing variable
  // all fail.
  for (std::string_view line : {"IP REMOTO #3 $r", "IP LOCAL #4 $r", "IP REMOTO $r", "IP DISTANTE #1 $r", "IP REMOTO #1"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(exec(line));
  }
  ASSERT_TRUE(exec("CONECTA #1 \"10.0.0.1\" 80"));
  ASSERT_TRUE(exec("FECHA #1"));
  // Once closed, the handle no longer counts as a connection.
  EXPECT_FALSE(exec("IP REMOTO #1 $r"));
}

TEST_F(NetworkCommandsTest, AWriteToADeadPeerFailsTheWriteNotTheRun) {
  // The fake peer refuses writes, so both ESCREVE forms return true and set status 1.
  sockets->servers[80].refusesWrites = true;
  ASSERT_TRUE(exec("CONECTA #1 \"10.0.0.1\" 80"));
  EXPECT_TRUE(exec("ESCREVE #1 \"x\""));
  EXPECT_EQ(ioStatus(), 1);
  EXPECT_TRUE(exec("ESCREVE #1 \"x\" &"));
  EXPECT_EQ(ioStatus(), 1);
}

}  // namespace
}  // namespace tamiral
