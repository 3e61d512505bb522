// What a folder holds, for comparing before and after a run.
#include "folder_snapshot.h"

#include <fstream>
#include <iterator>

#include "same_bytes.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

// A file larger than this, as a sparse file of gigabytes, is known by its size alone.
constexpr std::uintmax_t kLargestRead = std::uintmax_t{64} << 20;

// Names are stored relative to folder, so snapshots taken of two different folders can be compared
// with each other.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string name = utf8_name(fs::relative(entry.path(), folder));
        // Links are tested first because is_directory and file_size follow a link: a link to a
        // folder would otherwise be recorded as a folder, and its target lost.
        if (entry.is_symlink()) {
            entries[name] = "link:" + utf8_name(fs::read_symlink(entry.path()));
        } else if (entry.is_directory()) {
            entries[name] = "folder";
        } else if (entry.is_fifo()) {
            // A FIFO has to be caught before the read below, since opening one for reading waits
            // until something opens it for writing.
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

std::string folder_difference(const std::map<std::string, std::string>& actual,
                              const std::map<std::string, std::string>& expected) {
    std::string report;
    for (const auto& [name, held] : expected) {
        const auto found = actual.find(name);
        if (found == actual.end()) {
            report += name + ": missing\n";
        } else if (found->second != held) {
            report += name + ": " + bytes_difference(found->second, held) + "\n";
        }
    }
    // The loop above sees expected names alone, so this one picks up the extras. Comparing with an
    // empty text makes the report show the entry's size and its first bytes.
    for (const auto& [name, held] : actual) {
        if (!expected.contains(name)) {
            report += name + ": not expected; " + bytes_difference(held, "") + "\n";
        }
    }
    return report;
}
