// The listing file on Windows, opened by its UTF-16 name so that any name works.
#include <windows.h>
// After windows.h.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "input_file.h"
#include "windows_text.h"

namespace {

// The C runtime refuses to open a folder at all; opened as a handle, it fails to be read,
// as it does on POSIX systems.
std::FILE* open_folder(const std::wstring& path) {
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "rb");
    if (file == nullptr) _close(fd);
    return file;
}

}  // namespace

std::FILE* open_input_file(const char* path) {
    std::wstring wide = to_utf16(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return open_folder(wide);
    }
    return _wfopen(wide.c_str(), L"rb");
}

std::size_t input_size_hint(std::FILE* file) {
    struct _stat64 status {};
    int fd = _fileno(file);
    if (fd < 0 || _fstat64(fd, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) return 0;
    return static_cast<std::size_t>(status.st_size);
}
