// Portuguese number formatting for as long as the object lives: LC_ALL set
// to pt_BR on Linux and put back afterwards. Windows takes the decimal
// separator from the regional settings, which a process cannot change for
// itself, so there the expected separator is whatever they say.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/environment.h"

namespace tamiral {

class PortugueseNumbers {
 public:
  PortugueseNumbers() {
#ifndef _WIN32
    const char* locale = std::getenv("LC_ALL");
    hadLocale_ = locale != nullptr;
    if (locale) savedLocale_ = locale;
    setenv("LC_ALL", "pt_BR.UTF-8", 1);
#endif
  }
  ~PortugueseNumbers() { restore(); }
  PortugueseNumbers(const PortugueseNumbers&) = delete;
  PortugueseNumbers& operator=(const PortugueseNumbers&) = delete;

  // The separator the runtime writes now: a comma on Linux.
  char separator() const { return userDecimalSeparator(); }

  // Puts the locale back before the object ends; harmless when repeated.
  void restore() {
#ifndef _WIN32
    if (restored_) return;
    restored_ = true;
    if (hadLocale_) {
      setenv("LC_ALL", savedLocale_.c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
#endif
  }

 private:
  bool hadLocale_ = false;
  bool restored_ = false;
  std::string savedLocale_;
};

}  // namespace tamiral
