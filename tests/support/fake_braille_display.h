// A Braille display for tests: keeps every row of cells written and hands
// out the keys a test queues. Its descriptor is only a number for a fake
// event loop to mark ready.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/braille_display.h"

namespace tamiral {

class FakeBrailleDisplay : public BrailleDisplay {
 public:
  struct State {
    int cells = 20;
    int descriptor = 42;
    std::vector<std::vector<uint8_t>> written;
    std::vector<BrailleInput> inputs;
  };

  explicit FakeBrailleDisplay(std::shared_ptr<State> state) : state_(std::move(state)) {}

  int cellCount() override { return state_->cells; }
  void writeCells(const std::vector<uint8_t>& cells) override { state_->written.push_back(cells); }
  int keyDescriptor() override { return state_->descriptor; }
  std::vector<BrailleInput> readInputs() override { return std::exchange(state_->inputs, {}); }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tamiral
