/*
 * Joins the thread to a single-threaded COM apartment for an object's lifetime, and turns HRESULTs
 * into text with the system's own message for the code.
 */
#include "platform/win32/com.h"

#include <cstdio>

#include "platform/win32/wide.h"

namespace tamiral {

// The result is kept even when joining fails, so joined() can still accept RPC_E_CHANGED_MODE.
ComApartment::ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}

// Every successful CoInitializeEx (S_FALSE too) needs its CoUninitialize.
ComApartment::~ComApartment() {
  if (SUCCEEDED(result_)) CoUninitialize();
}

std::string comFailure(std::string_view what, HRESULT result) {
  char code[16];
  // Eight upper-case hex digits, so E_NOTIMPL prints as 0x80004001.
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  std::string text = std::string(what) + ": " + code;
  wchar_t* message = nullptr;
  DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  if (message) {
    // Strips the trailing line break and full stop so the message fits inside the parentheses.
    while (length > 0 && (message[length - 1] == L'\r' || message[length - 1] == L'\n' || message[length - 1] == L'.'))
      --length;
    if (length > 0) text += " (" + cp1252FromWide(std::wstring_view(message, length)) + ")";
    LocalFree(message);
  }
  return text;
}

}  // namespace tamiral
