// TRAZDAREDE (a download into a file) and HTTP (a variable percent-encoded).
#pragma once

#include <string_view>

#include "runtime/runtime.h"

namespace tamiral {

bool cmdTrazDaRede(Runtime& rt, std::string_view args);
bool cmdHttp(Runtime& rt, std::string_view args);

}  // namespace tamiral
