/*
 * Binds a phoneme engine's shared library by its C entry points. bindPhonemeLibrary looks up every
 * name in kPhonemeEntryPoints in the first file that loads. BoundPhonemeLibrary keeps that library
 * loaded and calls seven of the resolved functions through typed pointers.
 */
#include "platform/phoneme_library.h"

#include <array>
#include <iterator>
#include <utility>

#include "platform/loaded_library.h"

namespace tamiral {

namespace {

constexpr size_t kNames = std::size(kPhonemeEntryPoints);

template <typename Function>
Function entry(void* address) {
  return reinterpret_cast<Function>(address);
}

class BoundPhonemeLibrary : public PhonemeLibrary {
 public:
  BoundPhonemeLibrary(std::unique_ptr<LoadedLibrary> library, const std::array<void*, kNames>& entries)
      : library_(std::move(library)) {
    // Indices are positions in kPhonemeEntryPoints (0 init_MBR, 2 write_MBR … 10 setNoError_MBR).
    // Reordering that array requires changing these too.
    init_ = entry<int (*)(char*)>(entries[0]);
    write_ = entry<int (*)(char*)>(entries[2]);
    flush_ = entry<int (*)()>(entries[3]);
    read_ = entry<int (*)(short*, int)>(entries[4]);
    close_ = entry<void (*)()>(entries[6]);
    reset_ = entry<int (*)()>(entries[7]);
    setNoError_ = entry<void (*)(int)>(entries[10]);
  }

  int init(const std::string& databasePath) override {
    // The C functions take a non-const char*, so a copy is passed and the caller's string stays
    // untouched. std::string data is NUL-terminated.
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
  // Keeps the library loaded for as long as the function pointers below may be called.
  std::unique_ptr<LoadedLibrary> library_;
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
    std::unique_ptr<LoadedLibrary> library = loadLibrary(file);
    if (!library) continue;
    std::array<void*, kNames> entries{};
    bool complete = true;
    // Stops at the first name the library lacks; the stored pointer converts to the bool.
    for (size_t i = 0; i < kNames && complete; ++i) complete = (entries[i] = library->find(kPhonemeEntryPoints[i]));
    // The first library that loads is the one; one without every name fails.
    if (!complete) return nullptr;
    return std::make_unique<BoundPhonemeLibrary>(std::move(library), entries);
  }
  // Reached only when no file loads at all.
  return nullptr;
}

}  // namespace tamiral
