// Sets an environment variable for one test.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace tamiral {

class ScopedEnvironment {
 public:
  // Any previous value is kept before it is overwritten, so the destructor can put it back. Only
  // the pointer to the name is stored, so the caller's string must outlive this object.
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    set(name, value.c_str());
  }
  ~ScopedEnvironment() {
    if (old_)
      set(name_, old_->c_str());
    else
      unset(name_);
  }
  // Not copyable, so only one object ever restores a given variable.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
#ifdef _WIN32
  static void set(const char* name, const char* value) { _putenv_s(name, value); }
  // On Windows, _putenv_s with an empty value removes the variable.
  static void unset(const char* name) { _putenv_s(name, ""); }
#else
  static void set(const char* name, const char* value) { setenv(name, value, 1); }
  static void unset(const char* name) { unsetenv(name); }
#endif

  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace tamiral
