// What a folder holds, for comparing before and after a run.
#include "folder_snapshot.h"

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
        } else if (entry.file_size() > kLargestRead) {
            entries[name] = "large file:" + std::to_string(entry.file_size());
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            entries[name] = "file:" + std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return entries;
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
