/*
 * Wraps a dlopen handle, finds symbols by name with dlsym, and unloads the library when the
 * wrapper is destroyed.
 */
#include "platform/loaded_library.h"

#include <dlfcn.h>

namespace tamiral {

namespace {

class SharedObject : public LoadedLibrary {
 public:
  explicit SharedObject(void* handle) : handle_(handle) {}
  ~SharedObject() override { dlclose(handle_); }
  void* find(const char* name) override { return dlsym(handle_, name); }

 private:
  void* handle_;
};

}  // namespace

std::unique_ptr<LoadedLibrary> loadLibrary(const std::string& file) {
  // With RTLD_NOW, any unresolved symbol fails the load at once.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  return std::make_unique<SharedObject>(handle);
}

}  // namespace tamiral
