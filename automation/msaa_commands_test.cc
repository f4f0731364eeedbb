/*
 * Tests the MSAA command against FakeAccessibility. The fake keeps the event callback, hands out
 * properties from a map by object number, returns one fixed object for any point, and counts serve
 * calls. The same fixture also tests CAPTURA FOCO, and SENSOR through FakePort and
 * rt.sensor.openPort. Each test runs script lines with exec and reads the results back with var.
 */
#include <gtest/gtest.h>

#include <map>

#include "automation/msaa_commands.h"
#include "tests/support/engine_fixture.h"
#include "text/cp1252.h"

namespace tamiral {
namespace {

// Events are raised by the test; objects are properties it sets by number.
class FakeAccessibility : public Accessibility {
 public:
  // Keyed by the number passed to raise; eventObject gives nullopt for any number not set here.
  std::map<uint32_t, AccessibleProperties> objects;
  // Returned for every point, whatever the coordinates.
  std::optional<AccessibleProperties> atPoint;
  std::optional<std::string> focused;
  EventCallback onEvent;
  // Counts serve calls, so tests can tell whether the timer chain is running.
  int served = 0;

  // Events raised before startEvents or after stopEvents are dropped, because onEvent is empty
  // then.
  void raise(AccessibleEventKind kind, uint32_t object) {
    if (onEvent) onEvent(kind, object);
  }
  void startEvents(EventCallback callback) override { onEvent = std::move(callback); }
  void stopEvents() override { onEvent = nullptr; }
  void serve() override { ++served; }
  std::optional<AccessibleProperties> eventObject(uint32_t object) override {
    auto found = objects.find(object);
    if (found == objects.end()) return std::nullopt;
    return found->second;
  }
  std::optional<AccessibleProperties> objectAt(int, int) override { return atPoint; }
  std::optional<std::string> focusedText() override { return focused; }
};

// roleCode 44 is non-zero, so readAccessibleInfo copies the rest. The negative top checks that
// AREA writes signed numbers.
AccessibleProperties checkBox(std::string name, bool checked, bool unavailable) {
  AccessibleProperties properties;
  properties.roleCode = 44;
  properties.roleText = "caixa de seleção";
  properties.name = std::move(name);
  properties.checked = checked;
  properties.unavailable = unavailable;
  properties.left = 10;
  properties.top = -20;
  properties.width = 300;
  properties.height = 22;
  return properties;
}

class MsaaTest : public EngineTest {
 protected:
  // rt takes ownership while fake keeps a raw pointer, which is valid as long as rt lives.
  MsaaTest() {
    auto owned = std::make_unique<FakeAccessibility>();
    fake = owned.get();
    rt.accessibility = std::move(owned);
  }

  // Fails the test if CHECA itself fails. Otherwise it returns "1" or "0".
  std::string checa() {
    EXPECT_TRUE(exec("MSAA CHECA c"));
    return var("c");
  }

  FakeAccessibility* fake;
};

TEST_F(MsaaTest, EventsAreReadInOrderWithTheirObjectsProperties) {
  fake->objects[1] = checkBox("Lembrar", true, false);
  fake->objects[2] = checkBox("Desligado", true, true);
  ASSERT_TRUE(exec("MSAA MONITORA"));
  fake->raise(AccessibleEventKind::kFocus, 1);
  fake->raise(AccessibleEventKind::kForeground, 2);
  // The oldest event comes first, so this reads object 1 from the focus event, not object 2.
  EXPECT_EQ(checa(), "1");
  ASSERT_TRUE(exec("MSAA NOME n"));
  ASSERT_TRUE(exec("MSAA TIPO t"));
  ASSERT_TRUE(exec("MSAA ESTADO e"));
  ASSERT_TRUE(exec("msaa código k"_cp));
  ASSERT_TRUE(exec("MSAA AREA a b w h"));
  EXPECT_EQ(var("n"), "Lembrar");
  EXPECT_EQ(var("t"), "caixa de seleção"_cp);
  EXPECT_EQ(var("e"), "marcado");
  EXPECT_EQ(var("k"), "44");
  EXPECT_EQ(var("a") + " " + var("b") + " " + var("w") + " " + var("h"), "10 -20 300 22");
  // Unavailable wins over ticked.
  EXPECT_EQ(checa(), "1");
  ASSERT_TRUE(exec("MSAA ESTADO e"));
  EXPECT_EQ(var("e"), "indisponível"_cp);
  // Nothing more: "0", and the properties stay.
  EXPECT_EQ(checa(), "0");
  ASSERT_TRUE(exec("MSAA NOME n"));
  EXPECT_EQ(var("n"), "Desligado");
}

TEST_F(MsaaTest, AnEventWhoseObjectIsGoneIsConsumed) {
  fake->objects[1] = checkBox("Lembrar", false, false);
  ASSERT_TRUE(exec("MSAA MONITORA"));
  // Object 9 has no properties. The first CHECA uses it up and gives "0"; the second reaches
  // object 1.
  fake->raise(AccessibleEventKind::kFocus, 9);
  fake->raise(AccessibleEventKind::kFocus, 1);
  EXPECT_EQ(checa(), "0");
  EXPECT_EQ(checa(), "1");
  ASSERT_TRUE(exec("MSAA ESTADO e"));
  // Neither flag is set, so the state is empty.
  EXPECT_EQ(var("e"), "");
}

TEST_F(MsaaTest, TheRingOf100ReadsEmptyWhenTheWriterCatchesUp) {
  fake->objects[1] = checkBox("Um", false, false);
  ASSERT_TRUE(exec("MSAA MONITORA"));
  // After exactly 100 writes the write position meets the read position, so the ring reports empty
  // even though every slot is filled.
  for (int i = 0; i < 100; ++i) fake->raise(AccessibleEventKind::kFocus, 1);
  EXPECT_EQ(checa(), "0");
  // Later events overwrite the oldest slots and can be read again.
  for (int i = 0; i < 3; ++i) fake->raise(AccessibleEventKind::kFocus, 1);
  EXPECT_EQ(checa(), "1");
  EXPECT_EQ(checa(), "1");
  EXPECT_EQ(checa(), "1");
  EXPECT_EQ(checa(), "0");
}

TEST_F(MsaaTest, RecordingStopsAtFimAndIsServedWhileTheScriptWaits) {
  fake->objects[1] = checkBox("Um", false, false);
  ASSERT_TRUE(exec("MSAA MONITORA"));
  int before = fake->served;
  // 100 ms gives the 20 ms timer room to fire at least once.
  rt.loop.runOnce(100);
  EXPECT_GT(fake->served, before);
  ASSERT_TRUE(exec("MSAA FIM"));
  // FIM cleared the callback, so this event never reaches the ring.
  fake->raise(AccessibleEventKind::kFocus, 1);
  EXPECT_EQ(checa(), "0");
  int stopped = fake->served;
  // The timer was removed, so the serve count stays the same.
  rt.loop.runOnce(50);
  EXPECT_EQ(fake->served, stopped);
}

TEST_F(MsaaTest, CapturaReadsTheObjectAtAPointAndKeepsTheLastOnAMiss) {
  AccessibleProperties slider;
  slider.roleCode = 51;
  slider.roleText = "controle deslizante";
  slider.name = "Volume";
  slider.value = "30";
  fake->atPoint = slider;
  ASSERT_TRUE(exec("MSAA CAPTURA 60 153"));
  fake->atPoint.reset();
  // No object here, so Volume stays in info.
  ASSERT_TRUE(exec("MSAA CAPTURA 1 1"));
  ASSERT_TRUE(exec("MSAA VALOR v"));
  ASSERT_TRUE(exec("MSAA NOME n"));
  EXPECT_EQ(var("v"), "30");
  EXPECT_EQ(var("n"), "Volume");
  // A role of 0 leaves everything else empty.
  AccessibleProperties none = slider;
  // With a role of 0 the name is cleared, even though the properties still carry one.
  none.roleCode = 0;
  fake->atPoint = none;
  ASSERT_TRUE(exec("MSAA CAPTURA 1 1"));
  ASSERT_TRUE(exec("MSAA NOME n"));
  ASSERT_TRUE(exec("MSAA CODIGO k"));
  EXPECT_EQ(var("n"), "");
  EXPECT_EQ(var("k"), "0");
}

TEST_F(MsaaTest, ArgumentErrorsFail) {
  // These fail in turn for: no keyword, an unknown keyword, a missing y, a non-number x, a missing
  // variable, a missing variable, and too few AREA variables.
  for (std::string_view line : {"MSAA", "MSAA OUTRO x", "MSAA CAPTURA 1", "MSAA CAPTURA \"a\" 2", "MSAA NOME",
                                "MSAA CHECA", "MSAA AREA a b w"})
    EXPECT_FALSE(exec(line)) << line;
  // The variables before a missing one are set.
  setVar("a", "x");
  // a receives info's left, 0 in a fresh runtime, before the missing second variable fails the
  // command.
  EXPECT_FALSE(exec("MSAA AREA a"));
  EXPECT_EQ(var("a"), "0");
}

TEST_F(MsaaTest, CapturaFocoGivesTheFocusedObjectsText) {
  // The fake gives UTF-8 text; the variable is expected in CP1252.
  fake->focused = "texto do campo é";
  ASSERT_TRUE(exec("CAPTURA FOCO f"));
  EXPECT_EQ(var("f"), "texto do campo é"_cp);
  fake->focused.reset();
  ASSERT_TRUE(exec("CAPTURA FOCO f"));
  EXPECT_EQ(var("f"), "");
}

// A port whose status register answers by the data line driven low.
class FakePort : public ParallelPort {
 public:
  // Status byte returned while the given data line is low.
  std::map<int, uint8_t> statusWhenLineLow;  // data line -> status byte
  uint8_t data = 0xFF;
  void writeData(uint8_t value) override { data = value; }
  void writeControl(uint8_t) override {}
  uint8_t readStatus() override {
    // A data byte of 1 gets the baseline status.
    if (data == 1) return 0x07;  // the baseline read when the port opens
    for (int line = 0; line < 8; ++line)
      if (!(data & (1 << line)) && statusWhenLineLow.count(line)) return statusWhenLineLow[line];
    return 0x07;
  }
};

TEST_F(MsaaTest, SensorGivesTheLowestActiveSwitch) {
  // Sensors 6 and 9: column 1 (data line 6) row 2, column 2 (line 5) row 1.
  rt.sensor.openPort = [] {
    auto port = std::make_unique<FakePort>();
    port->statusWhenLineLow[6] = 0x07 ^ 0x40;
    port->statusWhenLineLow[5] = 0x07 ^ 0x80;
    return port;
  };
  // Opening a port succeeds here, so nothing is written to the console.
  ASSERT_TRUE(exec("SENSOR s"));
  EXPECT_EQ(var("s"), "6");
  EXPECT_TRUE(console.written.empty());
}

TEST_F(MsaaTest, SensorWithoutAPortSaysSoEachTimeAndGivesZero) {
  int opened = 0;
  // openPort is called again on each SENSOR, so the message appears twice.
  rt.sensor.openPort = [&opened]() -> std::unique_ptr<ParallelPort> {
    ++opened;
    return nullptr;
  };
  ASSERT_TRUE(exec("SENSOR s"));
  ASSERT_TRUE(exec("SENSOR s"));
  EXPECT_EQ(var("s"), "0");
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(console.writtenLines(),
            (std::vector<std::string>(2, std::string("inpout32.dll não disponível."_cp))));
  // SENSOR without a variable fails.
  EXPECT_FALSE(exec("SENSOR"));
}

}  // namespace
}  // namespace tamiral
