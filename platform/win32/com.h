// COM on the program's one thread: an apartment joined for as long as an
// object that needs it lives, and HRESULTs as readable reasons.
#pragma once

#include <windows.h>
// After windows.h; the lean Windows header leaves COM out.
#include <objbase.h>

#include <string>
#include <string_view>

namespace tamiral {

class ComApartment {
 public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  // A thread already in a multithreaded apartment serves as well.
  bool joined() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

// "what: 0x80004001 (Not implemented)".
std::string comFailure(std::string_view what, HRESULT result);

}  // namespace tamiral
