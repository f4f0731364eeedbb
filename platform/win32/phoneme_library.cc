/*
 * Binds a phoneme library: the first listed file that loads is searched for every name in
 * kPhonemeEntryPoints, and only then wrapped, the wrapper owning the module and calling through
 * the addresses it was given.
 */
#include "platform/phoneme_library.h"

#include <windows.h>

#include <array>
#include <iterator>

#include "platform/win32/wide.h"

namespace tamiral {

namespace {

constexpr size_t kNames = std::size(kPhonemeEntryPoints);

template <typename Function>
Function entry(FARPROC address) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

class DllPhonemeLibrary : public PhonemeLibrary {
 public:
  // Only seven of the looked-up addresses are kept, picked by position in kPhonemeEntryPoints, so
  // that list's order must match these indices.
  DllPhonemeLibrary(HMODULE module, const std::array<FARPROC, kNames>& entries) : module_(module) {
    init_ = entry<int (*)(char*)>(entries[0]);
    write_ = entry<int (*)(char*)>(entries[2]);
    flush_ = entry<int (*)()>(entries[3]);
    read_ = entry<int (*)(short*, int)>(entries[4]);
    close_ = entry<void (*)()>(entries[6]);
    reset_ = entry<int (*)()>(entries[7]);
    setNoError_ = entry<void (*)(int)>(entries[10]);
  }
  ~DllPhonemeLibrary() override { FreeLibrary(module_); }

  int init(const std::string& databasePath) override {
    // The entry point takes a writable char pointer, so it is handed a copy of the caller's const
    // string.
    std::string path = databasePath;
    return init_(path.data());
  }
  void reset() override { reset_(); }
  void setNoError(int flag) override { setNoError_(flag); }
  int write(const std::string& line) override {
    std::string text = line;
    return write_(text.data());
  }
  void flush() override { flush_(); }
  int read(int16_t* samples, int capacity) override { return read_(samples, capacity); }
  void close() override { close_(); }

 private:
  HMODULE module_;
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
    HMODULE module = LoadLibraryW(wideFromUtf8(file).c_str());
    if (!module) continue;
    std::array<FARPROC, kNames> entries{};
    bool complete = true;
    // The loop stops at the first name whose address is null, leaving complete false.
    for (size_t i = 0; i < kNames && complete; ++i) complete = (entries[i] = GetProcAddress(module, kPhonemeEntryPoints[i]));
    if (complete) return std::make_unique<DllPhonemeLibrary>(module, entries);
    // The first library that loads is the one; one without every name fails.
    FreeLibrary(module);
    return nullptr;
  }
  return nullptr;
}

}  // namespace tamiral
