// The parts every page has, as its file holds them, line ends and all: for the tests and
// the fuzz target that check whole pages.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view kPageHeader =
    "<HTML>\r\n<HEAD>\r\n<TITLE>Sorted URLs</TITLE>\r\n</HEAD>\r\n<BODY>\r\n\r\n";
// The header of a page of listings in UTF-8 that goes beyond ASCII.
inline constexpr std::string_view kUtf8PageHeader =
    "<HTML>\r\n<HEAD>\r\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
    "charset=UTF-8\">\r\n<TITLE>Sorted URLs</TITLE>\r\n</HEAD>\r\n<BODY>\r\n\r\n";
inline constexpr std::string_view kPageFooter = "\r\n</BODY>\r\n</HTML>";

// The page of entries, given as the file holds them.
inline std::string whole_page(std::string_view entries, std::string_view header = kPageHeader) {
    return std::string(header).append(entries).append(kPageFooter);
}
