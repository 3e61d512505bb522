// The parts of a path on POSIX systems, where '/' alone separates folders.
#include "page_names.h"

std::string_view last_part(std::string_view path) { return path.substr(path.rfind('/') + 1); }
