// The process on Windows: arguments arrive in UTF-16, standard error must not turn each
// line feed the program writes as CR LF into CR CR LF, and a console shows the program's
// UTF-8 messages only when its output code page says UTF-8.
#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "process.h"
#include "windows_text.h"

namespace {

// The console's output code page when the run began, put back when it ends; 0 when the
// run did not change it.
UINT code_page_before = 0;

void restore_code_page() {
    if (code_page_before != 0) SetConsoleOutputCP(code_page_before);
}

// Ctrl-C ends the run without the exit handlers: the code page is put back here, and the
// run then ends as Ctrl-C ends it.
BOOL WINAPI restore_code_page_on_ctrl_c(DWORD) {
    restore_code_page();
    return FALSE;
}

// A console left on its OEM code page would show "café" in a message as "cafÃ©".
void show_utf8_on_console() {
    DWORD mode;
    if (!GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode)) return;  // no console
    UINT before = GetConsoleOutputCP();
    if (before == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
    code_page_before = before;
    std::atexit(restore_code_page);
    SetConsoleCtrlHandler(restore_code_page_on_ctrl_c, TRUE);
}

}  // namespace

void prepare_process() {
    _setmode(_fileno(stderr), _O_BINARY);
    // The C runtime writes an unbuffered stream a byte at a time, and a console then shows
    // each byte of a UTF-8 character alone, as a replacement mark. Buffered, each message
    // reaches it whole: every message is flushed as soon as it is written.
    std::setvbuf(stderr, nullptr, _IOFBF, 1 << 16);
    show_utf8_on_console();
}

// argv holds the arguments in the system's code page, which cannot hold every name.
std::vector<std::string> program_arguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(to_utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}
