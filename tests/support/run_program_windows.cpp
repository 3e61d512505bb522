// Starting a program on Windows: its arguments as one UTF-16 command line, quoted so that
// the program's own parsing gives them back unchanged.
#include <windows.h>

#include <stdexcept>

#include "run_program.h"

namespace {

// On Windows a path holds UTF-16, so passing the UTF-8 text through one converts it.
std::wstring wide(const std::string& text) {
    std::filesystem::path path = utf8_path(text);
    return path.wstring();
}

// Quotes an argument by the rules CommandLineToArgvW reads it with.
std::wstring quoted(const std::wstring& argument) {
    // The quotes are added to every argument, so an empty one, or one with spaces, still arrives
    // as a single argument.
    std::wstring result = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character is known, as they are special only
        // before a quote. There each is doubled and one more escapes the quote: one backslash and
        // a quote become three backslashes and a quote. Before other characters they are written
        // as counted.
        result.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        result += c;
    }
    // The closing quote comes next, so trailing backslashes are doubled too; a single one would
    // escape that quote and run this argument into the next.
    result.append(2 * backslashes, L'\\');
    return result + L"\"";
}

// A build folder given as a POSIX path, under wine, is found on its drive Z:.
std::wstring program_path(const std::string& program) {
    std::wstring path = wide(program);
    // For example, /tmp/x becomes Z:\tmp\x.
    if (!path.empty() && path[0] == L'/') {
        for (wchar_t& c : path) c = c == L'/' ? L'\\' : c;
        path = L"Z:" + path;
    }
    return path;
}

HANDLE inheritable(const std::wstring& path, DWORD access, DWORD disposition) {
    // The TRUE marks the handle as inheritable, without which the child could not use it as a
    // standard stream.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open a capture file");
    return handle;
}

}  // namespace

RunningProgram start_program(const std::string& program, const std::filesystem::path& folder,
                             const std::vector<std::string>& args, const RunLimits&) {
    auto captures = std::make_unique<TempDir>();
    // CreateProcessW gets no separate application name below, so it takes the program from this
    // first quoted part.
    std::wstring command_line = quoted(program_path(program));
    for (const std::string& arg : args) command_line += L" " + quoted(wide(arg));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    startup.hStdOutput =
        inheritable((captures->path() / "stdout").wstring(), GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError =
        inheritable((captures->path() / "stderr").wstring(), GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write to the command line, hence the mutable data(). The TRUE lets the
    // child inherit the three handles that startup names.
    BOOL started = CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  folder.wstring().c_str(), &startup, &process);
    // The child has its own copies by now. Closing these before checking the result releases them
    // whether or not the start succeeded.
    CloseHandle(startup.hStdInput);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    if (!started) throw std::runtime_error("cannot start " + program);
    CloseHandle(process.hThread);
    // The process handle stays open as the run's id until finish_program closes it.
    return {reinterpret_cast<std::intptr_t>(process.hProcess), std::move(captures)};
}

// Call this once for each run, because it closes the process handle. The captures are read after
// the wait, when the program has written all it will.
RunResult finish_program(RunningProgram& running) {
    HANDLE process = reinterpret_cast<HANDLE>(running.id);
    WaitForSingleObject(process, INFINITE);
    DWORD exit_code = 0;
    GetExitCodeProcess(process, &exit_code);
    CloseHandle(process);
    return {static_cast<int>(exit_code), running.captures->read("stderr").value_or(""),
            running.captures->read("stdout").value_or("")};
}
