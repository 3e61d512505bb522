// Whether a file is hidden from a plain listing of its folder: on Windows by its attribute,
// elsewhere by the dot its name begins with. (Wine up to 8 says that a file whose name
// begins with a dot is hidden whatever its attribute, as Windows and wine 10 do not.)
#pragma once

#include <filesystem>

#ifdef _WIN32
#include <windows.h>

inline bool is_hidden(const std::filesystem::path& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}
#else
inline bool is_hidden(const std::filesystem::path& path) {
    return path.filename().string().starts_with('.');
}
#endif
