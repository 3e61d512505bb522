// What a folder holds, for comparing before and after a run.
#include "folder_snapshot.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "temp_dir.h"

namespace fs = std::filesystem;

// A file larger than this, as a sparse file of gigabytes, is known by its size alone.
constexpr std::uintmax_t kLargestRead = std::uintmax_t{64} << 20;

std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string name = utf8_name(fs::relative(entry.path(), folder));
        if (entry.is_symlink()) {
            entries[name] = "link:" + utf8_name(fs::read_symlink(entry.path()));
        } else if (entry.is_directory()) {
            entries[name] = "folder";
        } else if (entry.is_fifo()) {
            entries[name] = "fifo";
        } else if (entry.file_size() > kLargestRead) {
            entries[name] = "large file:" + std::to_string(entry.file_size());
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            entries[name] = "file:" + std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return entries;
}

namespace {

// Up to 24 bytes of text from at, with line ends and other bytes that do not print escaped.
std::string excerpt(const std::string& text, std::size_t at) {
    std::string shown;
    for (std::size_t i = at; i < text.size() && i < at + 24; ++i) {
        const unsigned char byte = text[i];
        char escaped[8];
        if (byte == '\n') {
            shown += "\\n";
        } else if (byte == '\r') {
            shown += "\\r";
        } else if (byte < 0x20 || byte >= 0x7f || byte == '\\') {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += static_cast<char>(byte);
        }
    }
    return "\"" + shown + (at + 24 < text.size() ? "\"..." : "\"");
}

}  // namespace

std::string folder_difference(const std::map<std::string, std::string>& actual,
                              const std::map<std::string, std::string>& expected) {
    std::string report;
    for (const auto& [name, held] : expected) {
        const auto found = actual.find(name);
        if (found == actual.end()) {
            report += name + ": missing\n";
        } else if (found->second != held) {
            const auto [at, ignored] =
                std::mismatch(held.begin(), held.end(), found->second.begin(), found->second.end());
            const std::size_t offset = at - held.begin();
            report += name + ": " + std::to_string(found->second.size()) + " bytes where " +
                      std::to_string(held.size()) + " were expected; from byte " +
                      std::to_string(offset) + ", " + excerpt(found->second, offset) + " where " +
                      excerpt(held, offset) + " was expected\n";
        }
    }
    for (const auto& [name, held] : actual) {
        if (!expected.contains(name)) {
            report += name + ": not expected, " + excerpt(held, 0) + "\n";
        }
    }
    return report;
}

std::string many_listings(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        std::string number = std::to_string(i);
        bytes += "Title " + number + "\nhttps://example.org/" + number + "\nA description " +
                 number + "\n";
    }
    return bytes;
}
