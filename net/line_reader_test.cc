/*
 * Drives LineReader against scripted peers of the fake network: line splitting, CR handling, lines
 * spread over several receives, the nap-counted time-out, the unlimited wait, the length cap and a
 * reader with no socket.
 */
#include "net/line_reader.h"

#include <gtest/gtest.h>

#include "tests/support/fake_network_fixture.h"

namespace tamiral {
namespace {

class LineReaderTest : public FakeNetworkTest {
 protected:
  // Makes the script the server on port 7 and connects to it, so each call replaces the previous
  // reader with one on a fresh connection.
  LineReader& readerFor(FakeSocketLayer::Peer script) {
    sockets->servers[7] = std::move(script);
    SocketHandle socket = rt.net.connectTcp("10.0.0.1", 7);
    EXPECT_NE(socket, kNoSocket);
    reader = std::make_unique<LineReader>(rt.net, socket);
    return *reader;
  }
  std::unique_ptr<LineReader> reader;
};

struct Read {
  bool ok;
  std::string line;
};

TEST_F(LineReaderTest, LinesAsTheyArriveUntilTheClose) {
  struct Case {
    std::string name;
    std::vector<std::string> pieces;
    std::vector<Read> reads;  // each followed by nothing: the next read is false and empty
  } cases[] = {
      {"CR LF", {"abc\r\n"}, {{true, "abc"}}},
      {"CR CR LF keeps one CR", {"abc\r\r\n"}, {{true, "abc\r"}}},
      {"bare LF is an empty line", {"\n"}, {{true, ""}}},
      {"last line without LF", {"um\ndois"}, {{true, "um"}, {true, "dois"}}},
      {"line across receives and quiet waits", {"ab", "", "", "c\r", "", "\nde\n"}, {{true, "abc"}, {true, "de"}}},
      {"zero and high bytes", {std::string("a\0b\xff\n", 5)}, {{true, std::string("a\0b\xff", 4)}}},
      {"more than one buffer", {std::string(5000, 'x') + "\n"}, {{true, std::string(5000, 'x')}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSocketLayer::Peer script;
    // Each piece is handed over by a separate receive, so a line split across pieces checks that
    // readLine joins them.
    script.incoming.assign(c.pieces.begin(), c.pieces.end());
    LineReader& lines = readerFor(script);
    // Starts non-empty to show that readLine clears line before reading.
    std::string line = "old";
    for (const Read& expected : c.reads) {
      EXPECT_EQ(lines.readLine(line, 30), expected.ok);
      EXPECT_EQ(line, expected.line);
    }
    // Nothing is left once the expected reads are done, so the read fails, and line is empty
    // because readLine cleared it first.
    EXPECT_FALSE(lines.readLine(line, 30));
    EXPECT_EQ(line, "");
  }
}

TEST_F(LineReaderTest, ASilentPeerTimesOutAfterTenNapsASecondKeepingThePartialLine) {
  for (int seconds : {1, 30}) {
    SCOPED_TRACE(seconds);
    LineReader& lines = readerFor(peer({"parte"}, false));
    console.naps = 0;
    std::string line;
    EXPECT_FALSE(lines.readLine(line, seconds));
    EXPECT_EQ(line, "parte");
    // 10 * seconds naps are allowed, and the one after them ends the read: 11 naps for 1 second,
    // 301 for 30.
    EXPECT_EQ(console.naps, 10 * seconds + 1);
  }
}

TEST_F(LineReaderTest, NoTimeOutWaitsForTheLineEndOrTheClose) {
  FakeSocketLayer::Peer late = peer({"a"});
  for (int i = 0; i < 1000; ++i) late.incoming.push_back("");
  late.incoming.push_back("b\n");
  LineReader& lines = readerFor(late);
  std::string line;
  EXPECT_TRUE(lines.readLine(line, 0));
  EXPECT_EQ(line, "ab");
  EXPECT_GT(console.naps, 300);  // longer than a 30-second time-out would have waited

  FakeSocketLayer::Peer closing = peer({"fim"});
  for (int i = 0; i < 1000; ++i) closing.incoming.push_back("");
  LineReader& last = readerFor(closing);
  EXPECT_TRUE(last.readLine(line, 0));
  EXPECT_EQ(line, "fim");
}

TEST_F(LineReaderTest, ALineBeyondTheTextCapFailsInsteadOfGrowing) {
  // The run of z is 10 bytes past the cap, so the read stops at exactly kMaxLineLength characters
  // without reaching the LF.
  LineReader& lines = readerFor(peer({std::string(LineReader::kMaxLineLength + 10, 'z') + "\nok\n"}));
  std::string line;
  EXPECT_FALSE(lines.readLine(line, 30));
  EXPECT_EQ(line.size(), LineReader::kMaxLineLength);
}

TEST_F(LineReaderTest, NoConnectionReadsNothingAtOnce) {
  LineReader lines(rt.net, kNoSocket);
  std::string line;
  EXPECT_FALSE(lines.readLine(line, 30));
  // readLine returns before its loop when the socket is negative, so no nap is taken.
  EXPECT_EQ(console.naps, 0);
  EXPECT_FALSE(lines.hasData());
}

}  // namespace
}  // namespace tamiral
