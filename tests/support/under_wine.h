// Whether a Windows test runs under wine, which exports wine_get_version
// from its ntdll.
#pragma once

#include <windows.h>

namespace tamiral {

inline bool underWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace tamiral
