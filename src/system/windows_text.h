// Names in the program are UTF-8; Windows' wide-character calls take UTF-16.
#pragma once

#include <string>
#include <string_view>

std::wstring to_utf16(std::string_view text);
std::string to_utf8(std::wstring_view text);
