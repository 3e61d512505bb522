// The page's file on Linux. The page is written into a file without a name (O_TMPFILE),
// which vanishes with the process whatever ends it, and is then linked to its name; link
// never replaces. Where the file system has no nameless files, or /proc is missing, the
// POSIX named way takes its place, with a rename that refuses to replace (renameat2),
// which also serves where the file system has no hard links.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "page_file_posix.h"
#include "page_names.h"

namespace {

class NamelessPageFile final : public PageFile {
public:
    explicit NamelessPageFile(std::string page_name) : page_name_(std::move(page_name)) {}
    void adopt(int fd) noexcept { fd_ = fd; }
    ~NamelessPageFile() override {
        if (fd_ >= 0) close(fd_);
    }

    bool put(std::span<const char> data) override { return write_all(fd_, data); }

    // The file must stay open until it has its name.
    bool finish() override { return true; }

    // Linking through /proc needs no privilege; linkat's AT_EMPTY_PATH would. Only then
    // can the file be closed, and a network file system may report a failed write there.
    Published publish() override {
        struct stat written {};
        if (fstat(fd_, &written) != 0) return Published::failed;
        if (linkat(AT_FDCWD, proc_path(fd_).c_str(), AT_FDCWD, page_name_.c_str(),
                   AT_SYMLINK_FOLLOW) != 0) {
            return errno == EEXIST ? Published::name_taken : Published::failed;
        }
        if (close(std::exchange(fd_, -1)) != 0) {
            remove_if_ours(page_name_, written);
            return Published::unwritten;
        }
        return Published::published;
    }

    static std::string proc_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

private:
    int fd_ = -1;
    std::string page_name_;
};

// Where /proc is not mounted, a nameless file could never be given a name.
bool reachable_through_proc(int fd) {
    struct stat direct {
    }, through_proc{};
    return fstat(fd, &direct) == 0 &&
           stat(NamelessPageFile::proc_path(fd).c_str(), &through_proc) == 0 &&
           direct.st_dev == through_proc.st_dev && direct.st_ino == through_proc.st_ino;
}

// A page file without a name, or why there is none.
struct Nameless {
    std::unique_ptr<PageFile> file;  // nothing where it could not be made
    bool unsupported = false;        // true where the named way must do instead
};

Nameless create_nameless_page_file(const char* page_name) {
    auto file = std::make_unique<NamelessPageFile>(page_name);
    int fd = open(folder_of(page_name).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // EISDIR: a kernel that knows no O_TMPFILE.
        return {nullptr, errno == EOPNOTSUPP || errno == EISDIR};
    }
    file->adopt(fd);
    if (!reachable_through_proc(fd)) return {nullptr, true};
    return {std::move(file), false};
}

// Never rename(): it would replace whatever stands at the page's name.
Moved move_without_replacing(const char* from, const char* to) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return Moved::moved;
    if (errno == EEXIST) return Moved::name_taken;
    return errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ? Moved::unsupported
                                                                     : Moved::failed;
}

}  // namespace

std::unique_ptr<PageFile> PageFile::create(const char* page_name) {
    Nameless nameless = create_nameless_page_file(page_name);
    if (nameless.unsupported) {
        return create_named_page_file(page_name, {move_without_replacing, link_name});
    }
    return std::move(nameless.file);
}
