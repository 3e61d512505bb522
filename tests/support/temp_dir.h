// A scratch folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// A path from a name in UTF-8, and back: on Windows, paths' plain strings are in the
// system's code page, which cannot hold every name.
std::filesystem::path utf8_path(const std::string& name);
std::string utf8_name(const std::filesystem::path& path);

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of name (UTF-8) in the folder, in UTF-8.
    std::string file(const std::string& name) const { return utf8_name(path_ / utf8_path(name)); }

    void write(const std::string& name, const std::string& bytes) const;
    // The bytes of a regular file, or nothing when none stands at name.
    std::optional<std::string> read(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// text with every line feed as CR LF, as the program writes its page and messages.
std::string crlf(const std::string& text);
