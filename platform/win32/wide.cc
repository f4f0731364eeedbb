/*
 * Converts between the runtime's narrow texts and UTF-16 with the Win32 conversion calls. Each
 * direction calls the API twice: once with no buffer to learn the length, then again to fill a
 * string of exactly that size.
 */
#include "platform/win32/wide.h"

#include <windows.h>

namespace tamiral {

namespace {

// Empty input returns an empty string without calling the API. Otherwise the length from the first
// call sizes the buffer, so the result holds no trailing terminator.
std::wstring toWide(UINT codePage, std::string_view text) {
  if (text.empty()) return {};
  int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string fromWide(UINT codePage, std::wstring_view text) {
  if (text.empty()) return {};
  int length = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr, nullptr);
  return narrow;
}

}  // namespace

std::wstring wideFromUtf8(std::string_view text) { return toWide(CP_UTF8, text); }
std::string utf8FromWide(std::wstring_view text) { return fromWide(CP_UTF8, text); }
// Code page 1252 is Windows-1252, the encoding of the runtime's texts.
std::wstring wideFromCp1252(std::string_view text) { return toWide(1252, text); }
std::string cp1252FromWide(std::wstring_view text) { return fromWide(1252, text); }

}  // namespace tamiral
