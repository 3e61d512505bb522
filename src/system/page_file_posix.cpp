// The named way to the page's file on any POSIX system: written under a temporary name of
// its own beside the page, then given the page's name by the platform's move that refuses
// to replace, or by a link, which never replaces, and an unlink. Whatever ends the run from
// outside takes the temporary file away (pending_file.h).
#include "page_file_posix.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <utility>

#include "page_names.h"
#include "pending_file.h"

void remove_if_ours(const std::string& name, const struct stat& written) {
    struct stat standing {};
    if (lstat(name.c_str(), &standing) == 0 && standing.st_dev == written.st_dev &&
        standing.st_ino == written.st_ino) {
        unlink(name.c_str());
    }
}

bool write_all(int fd, std::span<const char> data) {
    while (!data.empty()) {
        ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data = data.subspan(written);
    }
    return true;
}

namespace {

class NamedPageFile final : public PageFile {
public:
    NamedPageFile(std::string page_name, NamingSteps steps)
        : page_name_(std::move(page_name)), steps_(steps) {}

    // Takes on the file just made at path, noted as pending; needs no memory, so that
    // nothing can come between the file's making and its removal by the destructor.
    void adopt(int fd, std::string&& path) noexcept {
        fd_ = fd;
        path_ = std::move(path);
    }

    ~NamedPageFile() override {
        if (fd_ >= 0) close(fd_);
        if (published_ || path_.empty()) return;
        EndingSignalsHeld held;
        unlink(path_.c_str());
        forget_pending_file();
    }

    bool put(std::span<const char> data) override { return write_all(fd_, data); }

    bool finish() override { return close(std::exchange(fd_, -1)) == 0; }

    // Never rename(): it would replace whatever stands at the page's name.
    Published publish() override {
        EndingSignalsHeld held;
        Moved moved =
            steps_.move ? steps_.move(path_.c_str(), page_name_.c_str()) : Moved::unsupported;
        if (moved == Moved::unsupported) moved = link_and_unlink();
        switch (moved) {
            case Moved::moved:
                published_ = true;
                forget_pending_file();
                return Published::published;
            case Moved::name_taken:
                return Published::name_taken;
            default:
                return Published::failed;
        }
    }

private:
    // Where there is no move that refuses to replace, a second name and then the first
    // one gone do the same.
    Moved link_and_unlink() {
        struct stat written {};
        if (lstat(path_.c_str(), &written) != 0) return Moved::failed;
        const Moved linked = steps_.link(path_.c_str(), page_name_.c_str());
        if (linked != Moved::moved) return linked;
        if (unlink(path_.c_str()) != 0) {
            // The page goes again, and the destructor tries once more to remove the file.
            remove_if_ours(page_name_, written);
            return Moved::failed;
        }
        return Moved::moved;
    }

    int fd_ = -1;
    std::string path_;
    std::string page_name_;
    NamingSteps steps_;
    bool published_ = false;
};

}  // namespace

// The page file is made before the file it writes in, and takes it on at once: whatever is
// thrown after, the file goes with it.
std::unique_ptr<PageFile> create_named_page_file(const char* page_name, NamingSteps steps) {
    auto file = std::make_unique<NamedPageFile>(page_name, steps);
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = temporary_name(
            page_name, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", random);
        EndingSignalsHeld held;
        if (!note_pending_file(path.c_str())) return nullptr;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            const bool taken = errno == EEXIST;
            forget_pending_file();
            if (taken) continue;
            return nullptr;
        }
        pending_file_made();
        file->adopt(fd, std::move(path));
        return file;
    }
    return nullptr;
}

Moved link_name(const char* from, const char* to) {
    if (link(from, to) == 0) return Moved::moved;
    return errno == EEXIST ? Moved::name_taken : Moved::failed;
}

PageName look_up_page_name(const char* page_name) {
    struct stat status {};
    if (lstat(page_name, &status) == 0) return PageName::taken;
    return errno == ENOENT ? PageName::free : PageName::unusable;
}
