// The Braille display through a real BRLTTY on its virtual driver, with the
// test as the display. Skipped (with the reason) where BRLTTY cannot run.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/braille.h"
#include "console/model_console.h"
#include "console/terminal_front_end.h"
#include "platform/braille_display.h"
#include "platform/event_loop.h"
#include "platform/file_system.h"
#include "tests/support/brltty_server.h"
#include "tests/support/fake_terminal.h"
#include "tests/support/real_time_silence.h"
#include "tests/support/settings_fixture.h"

namespace tamiral {
namespace {

constexpr int kCells = 20;
// The tty BRLTTY follows, since the test runs on none of its own.
constexpr int kTty = 1;

// "{casa #ab" and blanks: what the row "Casa 12" shows.
std::vector<std::string> casa12() {
  std::vector<std::string> cells = {"46", "14", "1", "234", "1", "", "3456", "1", "12"};
  cells.resize(kCells);
  return cells;
}

class BrlttyTest : public SettingsFolderTest {
 protected:
  void SetUp() override {
    if (std::string reason = BrlttyServer::unavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
    ASSERT_TRUE(server.start(kCells)) << server.failure;
  }
  BrlttyServer server;
};

TEST_F(BrlttyTest, TheDisplayShowsCellsAndReportsItsKeys) {
  std::unique_ptr<BrailleDisplay> display = openBrailleDisplay({server.host, kTty});
  ASSERT_TRUE(display);
  EXPECT_EQ(display->cellCount(), kCells);
  display->writeCells(braille::rowCells("Casa 12", kCells));
  EXPECT_TRUE(server.shows(casa12()));

  // One key at a time: the virtual driver takes one command per read.
  std::vector<BrailleInput> inputs;
  for (std::string key : {"LnUp", "LnDn", "KEY_HOME", "PASSDOTS 0x0b", "ROUTE 3"}) {
    ASSERT_TRUE(server.sendLine(key));
    size_t before = inputs.size();
    for (int i = 0; i < 250 && inputs.size() == before; ++i) {
      pollfd ready{display->keyDescriptor(), POLLIN, 0};
      ::poll(&ready, 1, 20);
      for (const BrailleInput& input : display->readInputs()) inputs.push_back(input);
    }
  }
  ASSERT_EQ(inputs.size(), 5u);
  using Kind = BrailleInput::Kind;
  EXPECT_EQ(inputs[0], (BrailleInput{Kind::kLineUp, 0}));
  EXPECT_EQ(inputs[1], (BrailleInput{Kind::kLineDown, 0}));
  EXPECT_EQ(inputs[2], (BrailleInput{Kind::kNamedKey, static_cast<uint32_t>(BrailleNamedKey::kHome)}));
  EXPECT_EQ(inputs[3], (BrailleInput{Kind::kCharacter, 'f'}));
  EXPECT_EQ(inputs[4].kind, Kind::kRoute);
}

TEST_F(BrlttyTest, TheConsoleShowsItsCursorRowAndTakesTheDisplaysKeys) {
  Settings settings_ = settings();
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::unique_ptr<EventLoop> loop = makeEventLoop();
  FakeTerminal terminal;
  TerminalFrontEnd frontEnd{terminal};
  ModelConsole console{frontEnd, frontEnd, settings_, *fs, [](int) {}};
  console.speech().useWaveSink(std::make_unique<RealTimeSilence>());
  console.setEventLoop(*loop);
  console.attachBraille(openBrailleDisplay({server.host, kTty}));

  console.writeText("Casa 12");
  EXPECT_TRUE(server.shows(casa12()));

  // A key is pressed on the display while the console waits for one; the
  // loop is served as the terminal's waits serve it, until the key came.
  auto press = [&](std::string command) {
    return [&, command] {
      ASSERT_TRUE(server.sendLine(command));
      int before = console.model().keys().count();
      for (int i = 0; i < 250 && console.model().keys().count() == before; ++i) loop->runOnce(20);
    };
  };
  terminal.otherSource(press("LnUp")).otherSource(press("PASSDOTS 0x2f"));  // dots 1 2 3 4 6: c cedilla
  EXPECT_EQ(console.readKey(), 0);
  EXPECT_EQ(console.readKey(), 72);
  EXPECT_EQ(console.readKey(), 0xE7);
}

TEST(BrailleWithoutService, NoServiceMeansNoDisplay) {
  EXPECT_FALSE(openBrailleDisplay({":199", kTty}));
}

}  // namespace
}  // namespace tamiral
