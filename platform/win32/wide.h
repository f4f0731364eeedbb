// Text conversions at the edge of the Windows API: the runtime's texts are
// Windows-1252 and its native paths UTF-8; the API takes UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace tamiral {

std::wstring wideFromUtf8(std::string_view text);
std::string utf8FromWide(std::wstring_view text);
std::wstring wideFromCp1252(std::string_view text);
std::string cp1252FromWide(std::wstring_view text);

}  // namespace tamiral
