// The page's file on Windows: a hidden temporary file beside the page, written in full, then
// moved to the page's name by MoveFileExW without MOVEFILE_REPLACE_EXISTING, which never
// replaces what stands there. The temporary file is removed on failure and on Ctrl-C.
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <random>
#include <string>
#include <utility>

#include "page_file.h"
#include "page_names.h"
#include "windows_text.h"

namespace {

// NUL, CON, COM1 and the like, with or without an extension, name devices in every folder:
// writing the page there would lose it.
bool names_a_device(std::string_view name) {
    std::string_view base = last_part(name);
    base = base.substr(0, base.find('.'));
    while (!base.empty() && (base.back() == ' ')) base.remove_suffix(1);
    std::string upper;
    for (char c : base) upper += static_cast<char>(std::towupper(static_cast<unsigned char>(c)));
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
        upper == "CONOUT$") {
        return true;
    }
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
           upper[3] >= '1' && upper[3] <= '9';
}

// The temporary file's name, for the console's Ctrl-C handler, which runs on a thread of
// its own.
wchar_t pending_path[1 << 15];
volatile LONG pending = 0;

BOOL WINAPI remove_pending_file(DWORD) {
    if (InterlockedCompareExchange(&pending, 0, 1) == 1) DeleteFileW(pending_path);
    return FALSE;  // and the run ends as Ctrl-C ends it
}

class TemporaryPageFile final : public PageFile {
public:
    explicit TemporaryPageFile(std::wstring page_name) : page_name_(std::move(page_name)) {}

    // Takes on the file just made at path; needs no memory, so that nothing can come
    // between the file's making and its removal by the destructor or Ctrl-C.
    void adopt(HANDLE handle, std::wstring&& path) noexcept {
        handle_ = handle;
        path_ = std::move(path);
        std::copy(path_.begin(), path_.end(), pending_path);
        pending_path[path_.size()] = L'\0';
        InterlockedExchange(&pending, 1);
        SetConsoleCtrlHandler(remove_pending_file, TRUE);
    }

    ~TemporaryPageFile() override {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        if (!published_ && InterlockedCompareExchange(&pending, 0, 1) == 1) {
            DeleteFileW(path_.c_str());
        }
    }

    bool put(std::span<const char> data) override {
        while (!data.empty()) {
            DWORD size = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1 << 30)), written;
            if (!WriteFile(handle_, data.data(), size, &written, nullptr)) return false;
            data = data.subspan(written);
        }
        return true;
    }

    bool finish() override { return CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)); }

    // The page keeps the attributes of the file it was written in, and must not stay hidden:
    // the file is shown at the last step before the move, and is out of sight until then.
    // Without MOVEFILE_REPLACE_EXISTING, the move fails where anything stands.
    Published publish() override {
        if (!SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL)) return Published::failed;
        if (MoveFileExW(path_.c_str(), page_name_.c_str(), 0)) {
            published_ = true;
            InterlockedExchange(&pending, 0);
            return Published::published;
        }
        DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ||
            error == ERROR_ACCESS_DENIED) {
            // Access is denied when a folder stands at the name.
            if (GetFileAttributesW(page_name_.c_str()) != INVALID_FILE_ATTRIBUTES) {
                return Published::name_taken;
            }
        }
        return Published::failed;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::wstring path_;
    std::wstring page_name_;
    bool published_ = false;
};

// The page file is made before the file it writes in, and takes it on at once: whatever
// is thrown after, the file goes with it.
std::unique_ptr<PageFile> create_temporary_page_file(const char* page_name) {
    auto file = std::make_unique<TemporaryPageFile>(to_utf16(page_name));
    std::mt19937 random(static_cast<unsigned>(GetTickCount64() ^ GetCurrentProcessId()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Letters of one case: Windows' names do not tell the cases apart.
        std::wstring path =
            to_utf16(temporary_name(page_name, "abcdefghijklmnopqrstuvwxyz0123456789", random));
        if (path.size() >= std::size(pending_path)) return nullptr;
        // CREATE_NEW fails where anything stands; FILE_SHARE_DELETE lets the Ctrl-C handler
        // remove the file while it is open. Hidden, since a run killed outright leaves it.
        HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) continue;
        if (handle == INVALID_HANDLE_VALUE) return nullptr;
        file->adopt(handle, std::move(path));
        return file;
    }
    return nullptr;
}

}  // namespace

PageName look_up_page_name(const char* page_name) {
    if (names_a_device(page_name)) return PageName::taken;
    if (GetFileAttributesW(to_utf16(page_name).c_str()) != INVALID_FILE_ATTRIBUTES) {
        return PageName::taken;
    }
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PageName::free
                                                                          : PageName::unusable;
}

std::unique_ptr<PageFile> PageFile::create(const char* page_name) {
    return create_temporary_page_file(page_name);
}
