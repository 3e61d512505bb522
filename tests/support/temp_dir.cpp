// A scratch folder for each test, and UTF-8 paths on every platform.
#include "temp_dir.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

// Copying the bytes into a u8string marks them as UTF-8, so the path is built without going
// through the system's narrow encoding.
fs::path utf8_path(const std::string& name) {
    return fs::path(std::u8string(name.begin(), name.end()));
}

std::string utf8_name(const fs::path& path) {
    std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

TempDir::TempDir() {
    // One generator serves all folders of the process, so each attempt draws a new number; the
    // clock seed sets separate runs apart.
    static std::mt19937 random(
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path path = fs::temp_directory_path() / ("brindle-test-" + std::to_string(random()));
        // False means the folder already exists, so another name is tried; other failures throw
        // from here.
        if (fs::create_directory(path)) {
            path_ = path;
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch folder");
}

TempDir::~TempDir() {
    // Given an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / utf8_path(name), std::ios::binary);
    out << bytes;
    // Flushing here makes buffered bytes fail now, not unnoticed in the stream's destructor; a
    // file that did not open also ends here.
    if (!out.flush()) throw std::runtime_error("cannot write " + name);
}

std::optional<std::string> TempDir::read(const std::string& name) const {
    // The link itself is looked at, not its target, so a symbolic link reads as nothing.
    if (!fs::is_regular_file(fs::symlink_status(path_ / utf8_path(name)))) return std::nullopt;
    std::ifstream in(path_ / utf8_path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string crlf(const std::string& text) {
    std::string result;
    for (char c : text) {
        // A CR already there is not looked for: "a\r\n" would become "a\r\r\n".
        if (c == '\n') result += '\r';
        result += c;
    }
    return result;
}
