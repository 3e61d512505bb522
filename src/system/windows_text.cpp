// Converting names between the program's UTF-8 and Windows' UTF-16.
#include "windows_text.h"

#include <windows.h>

std::wstring to_utf16(std::string_view text) {
    // A length of zero is an error to MultiByteToWideChar, so empty text is answered before the
    // call.
    if (text.empty()) return {};
    // Without an output buffer the call only counts UTF-16 units, with no terminator: the two
    // bytes C3 A9 give 1.
    int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string to_utf8(std::wstring_view text) {
    if (text.empty()) return {};
    // Counted in bytes here: the single unit U+00E9 gives 2.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
    std::string narrow(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                        nullptr, nullptr);
    return narrow;
}
