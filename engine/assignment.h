// Assignment and random numbers: SEJA and RANDOMIZA.
#pragma once

#include <string_view>

#include "engine/readers.h"
#include "runtime/runtime.h"

namespace tamiral {

bool cmdSeja(Runtime& rt, std::string_view args);
// SEJA's arguments read in advance when its value is a literal or a
// variable (no built-in word, no expression); nullopt otherwise. textAfter
// tells that something follows the value, which fails the line once the
// variable is set.
struct CompiledAssignment {
  CompiledValue target, value;
  bool textAfter = false;
};
std::optional<CompiledAssignment> compileSeja(std::string_view args);
bool assignCompiled(Runtime& rt, const CompiledAssignment& assignment);

bool cmdRandomiza(Runtime& rt, std::string_view args);

}  // namespace tamiral
