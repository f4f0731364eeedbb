/*
 * Binds a phoneme library from a list of candidate shared objects. Every name in
 * kPhonemeEntryPoints is looked up, and seven of them are kept as typed function pointers. Each
 * wrapper method calls straight through to its pointer, and the library is unloaded when the
 * wrapper is destroyed.
 */
#include "platform/phoneme_library.h"

#include <dlfcn.h>

#include <array>
#include <iterator>

namespace tamiral {

namespace {

constexpr size_t kNames = std::size(kPhonemeEntryPoints);

class SharedPhonemeLibrary : public PhonemeLibrary {
 public:
  // Each pointer is taken by its position in kPhonemeEntryPoints. The positions not kept here must
  // still resolve for the bind to succeed.
  SharedPhonemeLibrary(void* handle, const std::array<void*, kNames>& entries) : handle_(handle) {
    init_ = reinterpret_cast<int (*)(char*)>(entries[0]);
    write_ = reinterpret_cast<int (*)(char*)>(entries[2]);
    flush_ = reinterpret_cast<int (*)()>(entries[3]);
    read_ = reinterpret_cast<int (*)(short*, int)>(entries[4]);
    close_ = reinterpret_cast<void (*)()>(entries[6]);
    reset_ = reinterpret_cast<int (*)()>(entries[7]);
    setNoError_ = reinterpret_cast<void (*)(int)>(entries[10]);
  }
  ~SharedPhonemeLibrary() override { dlclose(handle_); }

  int init(const std::string& databasePath) override {
    // The library takes a mutable char*, so it gets a copy and the caller's string stays
    // untouched.
    std::string path = databasePath;
    return init_(path.data());
  }
  void reset() override { reset_(); }
  void setNoError(int flag) override { setNoError_(flag); }
  int write(const std::string& line) override {
    // Copied for the same reason as in init.
    std::string text = line;
    return write_(text.data());
  }
  void flush() override { flush_(); }
  int read(int16_t* samples, int capacity) override { return read_(samples, capacity); }
  void close() override { close_(); }

 private:
  void* handle_;
  int (*init_)(char*);
  int (*write_)(char*);
  int (*flush_)();
  int (*read_)(short*, int);
  void (*close_)();
  int (*reset_)();
  void (*setNoError_)(int);
};

}  // namespace

std::unique_ptr<PhonemeLibrary> bindPhonemeLibrary(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) continue;
    std::array<void*, kNames> entries{};
    bool complete = true;
    // The loop stops at the first name dlsym cannot find, and a null result counts as missing.
    for (size_t i = 0; i < kNames && complete; ++i) complete = (entries[i] = dlsym(handle, kPhonemeEntryPoints[i]));
    if (complete) return std::make_unique<SharedPhonemeLibrary>(handle, entries);
    // The first library that loads is the one; one without every name fails.
    dlclose(handle);
    // Later files in the list are not tried once one has loaded.
    return nullptr;
  }
  return nullptr;
}

}  // namespace tamiral
