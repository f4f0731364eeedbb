// IMAGEM shows a BMP or JPEG picture over the console, for users who see
// some of it, or takes it away.
#pragma once

#include <string_view>

#include "runtime/runtime.h"

namespace tamiral {

bool cmdImagem(Runtime& rt, std::string_view args);

}  // namespace tamiral
