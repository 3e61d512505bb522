// Windows: brindle run in a console left on an OEM code page, as a Command Prompt often
// is, shows its UTF-8 messages as written, and leaves the console's code page as it was.
// Runs in a console of its own (under wine, in a terminal that `script` makes); exits with
// 77, a skip, where it has none.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "temp_dir.h"

namespace {

constexpr UINT kOemCodePage = 850;

int fail(const char* what) {
    std::fprintf(stderr, "FAILED: %s\n", what);
    return 1;
}

// brindle.exe, in the build folder above the tests'.
std::wstring brindle_path() {
    wchar_t own[MAX_PATH];
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    return (std::filesystem::path(own).parent_path().parent_path() / L"brindle.exe").wstring();
}

// Runs brindle with args in folder, in this console; returns its exit status.
DWORD run_in_console(const std::wstring& args, const std::filesystem::path& folder) {
    std::wstring command_line = L"\"" + brindle_path() + L"\" " + args;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.wstring().c_str(), &startup, &process)) {
        return ~DWORD{0};
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = ~DWORD{0};
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}

// Every character the console shows.
std::wstring screen() {
    HANDLE out =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(out, &info);
    std::wstring characters(static_cast<std::size_t>(info.dwSize.X) * info.dwSize.Y, L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(out, characters.data(), static_cast<DWORD>(characters.size()),
                                {0, 0}, &read);
    CloseHandle(out);
    return characters.substr(0, read);
}

}  // namespace

int main() {
    DWORD mode;
    if (!GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode)) {
        std::fprintf(stderr, "skipped: standard error is no console; run this in a terminal\n");
        return 77;
    }
    if (!SetConsoleOutputCP(kOemCodePage)) return fail("the console's code page cannot be set");
    TempDir dir;
    if (run_in_console(L"caf\u00e9.txt page", dir.path()) != 1) {
        return fail("brindle did not end with status 1 on a missing input");
    }
    if (GetConsoleOutputCP() != kOemCodePage) return fail("the code page was not put back");
    if (screen().find(L"Cannot find input file caf\u00e9.txt !") == std::wstring::npos) {
        return fail("the console does not show the message as written");
    }
    std::fprintf(stderr, "passed\n");
    return 0;
}
