// The process on Windows: arguments arrive in UTF-16, and standard error must not turn
// each line feed the program writes as CR LF into CR CR LF.
#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "process.h"
#include "windows_text.h"

void prepare_process() { _setmode(_fileno(stderr), _O_BINARY); }

// argv holds the arguments in the system's code page, which cannot hold every name.
std::vector<std::string> program_arguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(to_utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}
