/*
 * Tests the URL helpers on tables of cases, and tests httpDownload and httpGetText against a fake
 * socket layer that plays a fixed script to each connection on a port. HttpDownloadTest gives each
 * test a temporary target and resolves "exemplo" to 10.0.0.1. The keyboard tests build a second
 * runtime whose console feeds keys when a chosen block's click plays, so each key lands between
 * known blocks.
 */
#include "net/http_client.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/fake_network_fixture.h"
#include "tests/support/portuguese_numbers.h"
#include "tests/support/temp_folder.h"
#include "text/cp1252.h"

namespace tamiral {
namespace {

TEST(SplitUrl, SchemeHostPortAndPath) {
  struct Case {
    std::string url;
    bool tls;
    std::string host, port, path;
  } cases[] = {
      {"http://exemplo.com", false, "exemplo.com", "80", "/"},
      {"HTTPS://exemplo.com", true, "exemplo.com", "443", "/"},
      {"https://exemplo.com:8443/a/b?c=d", true, "exemplo.com", "8443", "/a/b?c=d"},
      {"http://exemplo.com/a:81/b", false, "exemplo.com", "81", "/a/b"},  // a colon in the path is a port too
      {"http://h:8080/x:8080y", false, "h", "8080", "/xy"},              // every ":" + port goes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    UrlParts parts = splitUrl(c.url);
    EXPECT_EQ(parts.tls, c.tls);
    EXPECT_EQ(parts.host, c.host);
    EXPECT_EQ(parts.port, c.port);
    EXPECT_EQ(parts.path, c.path);
  }
}

// Each case gives the base, the Location value and the absolute result; the query case shows that
// a "/" inside the query is no folder.
TEST(ResolveLocation, RelativeTargetsFollowTheUrlTheyCameFrom) {
  struct Case {
    std::string base, location, expected;
  } cases[] = {
      {"http://a:81/x/y", "https://b/z", "https://b/z"},
      {"http://a:81/x/y", "/z", "http://a:81/z"},
      {"http://a:81/x/y", "z", "http://a:81/x/z"},
      {"http://a:81/x/y?q=1/2", "z", "http://a:81/x/z"},
      {"http://a:81/relativo/y", "../arquivo/y", "http://a:81/arquivo/y"},
      {"http://a:81/x/", "./z/../w", "http://a:81/x/w"},
      {"http://a", "z", "http://a/z"},
      {"https://a/x", "//b/c", "https://b/c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base + " + " + c.location);
    EXPECT_EQ(resolveLocation(c.base, c.location), c.expected);
  }
}

// Reserved and non-ASCII bytes alike become %XX; the NUL case is built with an explicit length so
// the byte is part of the string.
TEST(UrlEncode, OnlyUnreservedBytesPass) {
  EXPECT_EQ(urlEncode("a b&c"), "a%20b%26c");
  EXPECT_EQ(urlEncode("\xE9"), "%E9");
  EXPECT_EQ(urlEncode("Az09-._~+/%"), "Az09-._~%2B%2F%25");
  EXPECT_EQ(urlEncode(std::string("\0", 1)), "%00");
}

// Trailing zeros vanish under %G: 100.0 gives "100", not "100.0".
TEST(ThreeDigits, GeneralFormWithTheGivenSeparator) {
  EXPECT_EQ(threeDigits(100.0 / 3.0, ','), "33,3");
  EXPECT_EQ(threeDigits(100.0, ','), "100");
  EXPECT_EQ(threeDigits(1.0, '.'), "1");
  EXPECT_EQ(threeDigits(0.5, ','), "0,5");
  EXPECT_EQ(threeDigits(1234.5, ','), "1,23");  // cut before the exponent
}

// Keys arrive after a given number of blocks, counted by their ticks.
class BlockKeysConsole : public NapCountingConsole {
 public:
  // Block number mapped to the keys fed when that block's click plays.
  std::map<int, std::string> keysAfterBlock;
  int blocks = 0;
  void playClick() override {
    FakeConsole::playClick();
    // Blocks are counted by clicks, so these keys arrive only while ticks are on.
    if (auto found = keysAfterBlock.find(++blocks); found != keysAfterBlock.end()) feedKeys(found->second);
  }
};

class HttpDownloadTest : public FakeNetworkTest {
 protected:
  HttpDownloadTest() { sockets->names["exemplo"] = sockets->parseDottedAddress("10.0.0.1"); }
  // An answer to one connection to port 80.
  void answer(std::string head, std::string body = "") {
    // Each call replaces the script on port 80, and every later connection there gets the same
    // head and body.
    FakeSocketLayer::Peer peer;
    peer.incoming = {std::move(head), std::move(body)};
    sockets->servers[80] = peer;
  }
  bool download(std::string_view url, bool ticks = false, std::string cookie = "") {
    DownloadRequest request{std::string(url), target, ticks, "agente", std::move(cookie)};
    return httpDownload(rt, request);
  }
  // Sockets are indexed in the order they were opened, across all calls within a test.
  std::string requestOf(size_t socket) { return sockets->sockets.at(socket).sent; }

  TempFolder folder;
  std::string target = folder.path() + "/alvo.bin";
};

// The cookie is the only optional header sent here, and the socket is closed once the download
// returns.
TEST_F(HttpDownloadTest, AWholeFileAndItsRequest) {
  answer("HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Type: application/x\r\n\r\n", "12345");
  EXPECT_TRUE(download("http://exemplo/a/b.bin", false, "biscoito"));
  EXPECT_EQ(contentsOf(target), "12345");
  EXPECT_EQ(requestOf(0),
            "GET /a/b.bin HTTP/1.0\r\nUser-Agent: agente\r\nAccept: */*\r\nAccept-Encoding: identity\r\n"
            "Host: exemplo\r\nConnection: Close\r\nCookie: biscoito\r\n\r\n");
  EXPECT_FALSE(sockets->sockets[0].open);
}

TEST_F(HttpDownloadTest, AnExistingTargetIsResumedFromItsSize) {
  // An empty target still exists, so 0 resumes with bytes=0-; both rounds print the resume notice.
  for (size_t existing : {size_t{1000}, size_t{0}}) {
    SCOPED_TRACE(existing);
    folder.write("alvo.bin", std::string(existing, 'a'));
    answer("HTTP/1.0 206 Partial Content\r\nContent-Length: 500\r\n\r\n", std::string(500, 'b'));
    console.written.clear();
    EXPECT_TRUE(download("http://exemplo/x"));
    EXPECT_EQ(contentsOf(target), std::string(existing, 'a') + std::string(500, 'b'));
    // The last socket is this round's request, since sockets accumulate over the loop.
    EXPECT_NE(requestOf(sockets->sockets.size() - 1).find("\r\nRange: bytes=" + std::to_string(existing) + "-\r\n"),
              std::string::npos);
    EXPECT_EQ(console.written, "Retomando download\n");
  }
}

// A 200 answering a range request opens the target for writing, so the old bytes go.
TEST_F(HttpDownloadTest, AServerThatIgnoresTheRangeStartsTheTargetAgain) {
  folder.write("alvo.bin", "velho");
  answer("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\n", "novo");
  EXPECT_TRUE(download("http://exemplo/x"));
  EXPECT_EQ(contentsOf(target), "novo");
}

TEST_F(HttpDownloadTest, ErrorAnswersLeaveAnExistingTargetAsItWas) {
  struct Case {
    std::string head;
    std::string message;
  } cases[] = {
      {"HTTP/1.0 416 Range Not Satisfiable\r\nContent-Length: 0\r\n\r\n", ""},
      {"HTTP/1.0 500 Erro\r\nContent-Length: 5\r\n\r\n", ""},
      {"HTTP/1.0 302 Found\r\nContent-Length: 5\r\n\r\n", ""},  // a redirection without a place
      {"HTTP/1.0 401 Nao\r\n\r\n", ""},
      {"HTTP/1.0 abc Coisa\r\nContent-Length: 5\r\n\r\n", ""},
      {"HTTP/1.0 200 OK\r\nContent-Length: cinco\r\n\r\n", ""},
      {"", ""},
      {"HTTP/1.0 404 Not Found\r\n\r\n", std::string("Erro http404: Página não encontrada.\n"_cp)},
      {"HTTP/1.0 400 Bad Request\r\n\r\n", std::string("Erro http400:Requisição http não foi bem formulada.\n"_cp)},
  };
  // Only 400 and 404 print; 416, 500, 302 without Location, 401, a non-numeric status or length
  // and an empty answer all fail silently and leave the target alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    folder.write("alvo.bin", "parte que fica");
    answer(c.head, "corpo");
    console.written.clear();
    EXPECT_FALSE(download("http://exemplo/x"));
    EXPECT_EQ(contentsOf(target), "parte que fica");
    EXPECT_EQ(console.written, c.message);
  }
}

// Port 81 has no server, "porta" fails before any connection is tried, and an empty URL or target
// returns at once.
TEST_F(HttpDownloadTest, ConnectionsThatFailReportFailure) {
  EXPECT_FALSE(download("http://exemplo:81/x"));      // refused
  EXPECT_FALSE(download("http://exemplo:porta/x"));   // not a number
  EXPECT_FALSE(download(""));
  EXPECT_FALSE(httpDownload(rt, DownloadRequest{"http://exemplo/x", "", false, "", ""}));
  answer("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\n", "ok");
  EXPECT_TRUE(download("http://exemplo/x"));
  // The socket layer's starts were all undone.
  rt.net.cleanup();
  EXPECT_EQ(rt.net.connectTcp("10.0.0.1", 80), kNoSocket);
}

// Port 80 always answers with a relative redirection to /outro, so the chain runs until the limit.
TEST_F(HttpDownloadTest, RedirectionsAreFollowedUpToTen) {
  sockets->servers[80] = peer({"HTTP/1.0 302 Found\r\nLocation: /outro\r\n\r\n"});
  sockets->servers[8443] = peer({"HTTP/1.0 301 Moved\r\nlocation: http://exemplo/fim\r\n\r\n"});
  EXPECT_FALSE(download("http://exemplo/laco"));
  EXPECT_EQ(sockets->sockets.size(), 11u);  // the first request and ten redirections
  EXPECT_EQ(requestOf(1).substr(0, 22), "GET /outro HTTP/1.0\r\nU");

  sockets->sockets.clear();
  sockets->servers[80] = peer({"HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nfim"});
  // The HTTPS start on port 8443 is sent to a plain URL on port 80, which now serves the file.
  EXPECT_TRUE(download("https://exemplo:8443/comeco"));
  EXPECT_TRUE(sockets->sockets[0].tls);
  EXPECT_FALSE(sockets->sockets[1].tls);  // TLS as the new address says
  EXPECT_EQ(contentsOf(target), "fim");
}

// The first answer promises 10000 bytes but ends after 6000; the second call asks for a Range from
// 6000, and its 206 completes the file.
TEST_F(HttpDownloadTest, AnInterruptedTransferKeepsItsBytesAndTheNextCallResumes) {
  std::string whole(10000, 'x');
  for (size_t i = 0; i < whole.size(); ++i) whole[i] = static_cast<char>('a' + i % 26);
  answer("HTTP/1.0 200 OK\r\nContent-Length: 10000\r\n\r\n", whole.substr(0, 6000));
  EXPECT_FALSE(download("http://exemplo/x"));
  EXPECT_EQ(contentsOf(target), whole.substr(0, 6000));
  answer("HTTP/1.0 206 Partial\r\nContent-Length: 4000\r\n\r\n", whole.substr(6000));
  EXPECT_TRUE(download("http://exemplo/x"));
  EXPECT_EQ(contentsOf(target), whole);
}

// 4097 bytes take one full block and one block of a single byte, a click each.
TEST_F(HttpDownloadTest, TicksPlayOncePerBlockOf4096) {
  answer("HTTP/1.0 200 OK\r\nContent-Length: 4097\r\n\r\n", std::string(4097, 'z'));
  EXPECT_TRUE(download("http://exemplo/x", true));
  EXPECT_EQ(console.sounds, (std::vector<std::string>{"click", "click"}));
  EXPECT_EQ(contentsOf(target).size(), 4097u);
}

// The content type matches in any case; with no length the 9000 bytes are read until the stream
// ends, and no length check applies.
TEST_F(HttpDownloadTest, SoundWithoutALengthIsKeptUntilTheClose) {
  answer("HTTP/1.0 200 OK\r\nContent-Type: Audio/mpeg\r\n\r\n", std::string(9000, 's'));
  EXPECT_TRUE(download("http://exemplo/x"));
  EXPECT_EQ(contentsOf(target), std::string(9000, 's'));
}

TEST_F(HttpDownloadTest, OtherAnswersWithoutALengthComeAgainAsTextLines) {
  // Head and body are one script string here; the text/html answer has no length, so it is fetched
  // again as text.
  FakeSocketLayer::Peer first = peer({"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<p>\r\n"});
  FakeSocketLayer::Peer second = peer({"HTTP/1.0 200 OK\r\nX: y\r\n\r\num\r\ndois\nfim"});
  sockets->servers[80] = first;
  EXPECT_TRUE(download("http://exemplo/pagina", false, "biscoito"));
  // The fake answers every connection to a port alike: the text request got
  // the first script again.
  EXPECT_EQ(contentsOf(target), "<p>\r\n\r\n");
  // Agent and cookie change places in the text request.
  EXPECT_EQ(requestOf(1),
            "GET /pagina HTTP/1.0\r\nHost: exemplo\r\nUser-Agent: biscoito\r\nConnection: close\r\n"
            "Accept-Language: pt-br\r\nUA-CPU: x86\r\nCookie: agente\r\n\r\n");
  sockets->servers[80] = second;
  // httpGetText alone: a bare LF line end comes out as CR LF, and one more CR LF follows the last
  // line.
  httpGetText(rt, "http://exemplo/t", target, "a", "");
  EXPECT_EQ(contentsOf(target), "um\r\ndois\r\nfim\r\n\r\n");
}

// 3 MiB is 768 blocks; Enter after 256 blocks, exactly 1 MiB, speaks 33.3% of 3MB and one megabyte
// written.
TEST_F(HttpDownloadTest, EnterAfterOneMebibyteOfThreeSpeaksTheProgress) {
  BlockKeysConsole keyed;
  Runtime keyedRuntime{keyed, clock, *fs};
  auto layer = std::make_unique<FakeSocketLayer>();
  FakeSocketLayer* fake = layer.get();
  fake->names["exemplo"] = fake->parseDottedAddress("10.0.0.1");
  keyedRuntime.net.attach(std::move(layer));
  keyedRuntime.net.startup();
  constexpr int64_t kMiB = 1 << 20;
  fake->servers[80] = peer({"HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(3 * kMiB) + "\r\n\r\n",
                            std::string(3 * kMiB, 'm')});
  keyed.keysAfterBlock[256] = "\r";                 // after 256 blocks of 4096
  // Esc then n: the question is spoken and the download goes on.
  keyed.keysAfterBlock[300] = std::string("\x1bn");  // Esc, then no
  // Block 310's click feeds the Space, so 310 clicks play and then stop, and no later keys are
  // fed.
  keyed.keysAfterBlock[310] = std::string(" ");
  PortugueseNumbers portuguese;
  DownloadRequest request{"http://exemplo/x", target, true, "", ""};
  EXPECT_TRUE(httpDownload(keyedRuntime, request));
  // The percent uses the user's decimal separator, set by PortugueseNumbers and read before
  // restore.
  std::string received = std::string("33") + portuguese.separator() + "3% de 3MB.";
  portuguese.restore();
  EXPECT_EQ(keyed.spoken, (std::vector<std::string>{"Recebidos: ", received, "1 MegaBytes gravados.",
                                                    "Arquivo: " + target, "Deseja parar o download?", "n"}));
  EXPECT_EQ(std::count(keyed.sounds.begin(), keyed.sounds.end(), "click"), 310);  // Space stopped them
  EXPECT_EQ(contentsOf(target).size(), size_t{3 * kMiB});
}

// Esc then S after the third block stops it: three full blocks, 12288 bytes, stay, and the call
// fails because bytes were still expected.
TEST_F(HttpDownloadTest, EscapeAndSStopsKeepingWhatCame) {
  BlockKeysConsole keyed;
  Runtime keyedRuntime{keyed, clock, *fs};
  auto layer = std::make_unique<FakeSocketLayer>();
  layer->names["exemplo"] = layer->parseDottedAddress("10.0.0.1");
  layer->servers[80] = peer({"HTTP/1.0 200 OK\r\nContent-Length: 40960\r\n\r\n", std::string(40960, 'e')});
  keyedRuntime.net.attach(std::move(layer));
  keyedRuntime.net.startup();
  keyed.keysAfterBlock[3] = "\x1bS";
  DownloadRequest request{"http://exemplo/x", target, true, "", ""};
  EXPECT_FALSE(httpDownload(keyedRuntime, request));
  EXPECT_EQ(keyed.written, "Deseja parar o download?\nS\nO download foi interrompido.\n");
  EXPECT_EQ(contentsOf(target).size(), 3u * 4096);
}

}  // namespace
}  // namespace tamiral
