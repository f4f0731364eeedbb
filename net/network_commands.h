// The network commands: INTERNET, CONECTA, ATIVASSL, SERVE, OBSERVA, IP.
#pragma once

#include <string_view>

#include "runtime/runtime.h"

namespace tamiral {

bool cmdInternet(Runtime& rt, std::string_view args);
bool cmdConecta(Runtime& rt, std::string_view args);
bool cmdAtivaSsl(Runtime& rt, std::string_view args);
bool cmdServe(Runtime& rt, std::string_view args);
bool cmdObserva(Runtime& rt, std::string_view args);
bool cmdIp(Runtime& rt, std::string_view args);

}  // namespace tamiral
