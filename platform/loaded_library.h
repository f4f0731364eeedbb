// A shared library loaded by its file name (an OS path), as each system
// loads one; releasing it unloads the library.
#pragma once

#include <memory>
#include <string>

namespace tamiral {

class LoadedLibrary {
 public:
  virtual ~LoadedLibrary() = default;
  // The address of an exported name, or null.
  virtual void* find(const char* name) = 0;
};

// Null when the file does not load.
std::unique_ptr<LoadedLibrary> loadLibrary(const std::string& file);

}  // namespace tamiral
