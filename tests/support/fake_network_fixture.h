// A runtime whose network is the in-memory fake, started as INTERNET INICIA
// would; naps of the network waits are counted.
#pragma once

#include "tests/support/engine_fixture.h"
#include "text/text.h"
#include "tests/support/fake_sockets.h"

namespace tamiral {

class NapCountingConsole : public FakeConsole {
 public:
  int naps = 0;
  void delayMs(int) override { ++naps; }
};

class FakeNetworkTest : public ::testing::Test {
 protected:
  FakeNetworkTest() {
    auto layer = std::make_unique<FakeSocketLayer>();
    sockets = layer.get();
    rt.net.attach(std::move(layer));
    resetEngine(rt);
    rt.net.startup();
  }

  bool exec(std::string_view line) { return executeLine(rt, line, false); }
  // A $name variable, written with its $.
  const std::string& var(std::string_view name) { return rt.vars.get(rt.vars.namedSlot(upperPt(name.substr(1)))); }
  static FakeSocketLayer::Peer peer(std::initializer_list<std::string> pieces, bool closesAtEnd = true) {
    FakeSocketLayer::Peer p;
    p.incoming.assign(pieces.begin(), pieces.end());
    p.closesAtEnd = closesAtEnd;
    return p;
  }

  NapCountingConsole console;
  FakeClock clock;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  Runtime rt{console, clock, *fs};
  FakeSocketLayer* sockets = nullptr;
};

}  // namespace tamiral
