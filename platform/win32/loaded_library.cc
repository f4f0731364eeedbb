/*
 * Wraps a module loaded with LoadLibraryW; the wrapper owns it and frees it when destroyed, and
 * find returns an export's address, null when absent.
 */
#include "platform/loaded_library.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace tamiral {

namespace {

class Dll : public LoadedLibrary {
 public:
  explicit Dll(HMODULE module) : module_(module) {}
  ~Dll() override { FreeLibrary(module_); }
  void* find(const char* name) override { return reinterpret_cast<void*>(GetProcAddress(module_, name)); }

 private:
  HMODULE module_;
};

}  // namespace

std::unique_ptr<LoadedLibrary> loadLibrary(const std::string& file) {
  HMODULE module = LoadLibraryW(wideFromUtf8(file).c_str());
  if (!module) return nullptr;
  return std::make_unique<Dll>(module);
}

}  // namespace tamiral
