// The parts of a path on Windows, where both slashes separate folders and a drive may
// begin a path ("C:page").
#include "page_names.h"

std::string_view last_part(std::string_view path) {
    std::size_t separator = path.find_last_of("/\\");
    if (separator != std::string_view::npos) return path.substr(separator + 1);
    return path.size() >= 2 && path[1] == ':' ? path.substr(2) : path;
}
