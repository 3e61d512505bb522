// The page's file: out of sight until published, never replacing, gone unless published;
// and the names it is asked for.
#include "system/page_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "folder_snapshot.h"
#include "hidden_file.h"
#include "platform.h"
#include "system/page_names.h"
#include "temp_dir.h"

namespace {

// The way this platform takes: on Linux a nameless file; on Windows, in the portable POSIX
// build, which CI builds and tests too, and in the web build, a file with a temporary
// name. (On Linux the named way is taken, as users meet it, where /proc is hidden or on a
// FAT file system: whole_page_test.cpp.)
std::unique_ptr<PageFile> written(const std::string& page_name) {
    std::unique_ptr<PageFile> file = PageFile::create(page_name.c_str());
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return nullptr;
    EXPECT_TRUE(file->put(std::string_view("<HTML>")));
    EXPECT_TRUE(file->finish());
    return file;
}

TEST(PageFile, IsSeenOnlyOncePublished) {
    TempDir dir;
    auto file = written(dir.file("page.html"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(look_up_page_name(dir.file("page.html").c_str()), PageName::free);
    // A run killed now may leave what it has written: out of sight.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_TRUE(is_hidden(entry.path())) << entry.path();
    }
    EXPECT_EQ(file->publish(), Published::published);
    file.reset();
    EXPECT_EQ(snapshot(dir.path()),
              (std::map<std::string, std::string>{{"page.html", "file:<HTML>"}}));
    EXPECT_FALSE(is_hidden(dir.path() / "page.html"));
}

TEST(PageFile, NeverReplacesWhatStandsAtTheName) {
    TempDir dir;
    auto file = written(dir.file("page.html"));
    ASSERT_NE(file, nullptr);
    dir.write("page.html", "came first");
    EXPECT_EQ(file->publish(), Published::name_taken);
    file.reset();
    EXPECT_EQ(snapshot(dir.path()),
              (std::map<std::string, std::string>{{"page.html", "file:came first"}}));
}

TEST(PageFile, UnpublishedFileLeavesNothing) {
    TempDir dir;
    written(dir.file("page.html")).reset();
    EXPECT_TRUE(snapshot(dir.path()).empty());
}

TEST(PageFile, GetsTheModeOfTheUmask) {
    if (kOnWindows) GTEST_SKIP() << "Windows files have no mode bits";
    if (kInWebAssembly) {
        GTEST_SKIP() << "under Node, files take Node's own umask, which umask() in "
                        "WebAssembly does not change";
    }
    auto before = umask(027);
    TempDir dir;
    auto file = written(dir.file("page.html"));
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->publish(), Published::published);
    struct stat status {};
    ASSERT_EQ(stat(dir.file("page.html").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    umask(before);
}

TEST(PageFile, CannotBeMadeInAMissingFolder) {
    TempDir dir;
    EXPECT_EQ(PageFile::create(dir.file("missing/page.html").c_str()), nullptr);
}

TEST(LastPart, IsWhatFollowsTheLastFolderSeparator) {
    const struct {
        std::string path, posix, windows;
    } cases[] = {
        {"page.html", "page.html", "page.html"},
        {"a/b/page.html", "page.html", "page.html"},
        {"pages/", "", ""},
        {"", "", ""},
        {"a\\page.html", "a\\page.html", "page.html"},
        {"C:page.html", "C:page.html", "page.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(last_part(c.path), kOnWindows ? c.windows : c.posix);
    }
}

TEST(LookUpPageName, TellsWhatStandsThere) {
    TempDir dir;
    dir.write("file", "x");
    std::filesystem::create_directory(dir.path() / "folder");
    std::error_code no_links;  // Windows needs a privilege for them
    std::filesystem::create_symlink("nowhere", dir.path() / "dangling", no_links);
    // Device names are ordinary names on POSIX systems. Windows finds no path through a
    // file, and leaves it to the making of the page to fail.
    const PageName device = kOnWindows ? PageName::taken : PageName::free;
    const struct {
        std::string name;
        PageName expected;
    } cases[] = {
        {"free", PageName::free},      {"file", PageName::taken},
        {"folder", PageName::taken},   {"dangling", no_links ? PageName::free : PageName::taken},
        {"missing/x", PageName::free}, {"file/x", kOnWindows ? PageName::free : PageName::unusable},
        {"nul.html", device},          {"CON.txt.html", device},
        {"com7 .html", device},        {"lpt1.x.html", device},
        {"com0.html", PageName::free}, {"console.html", PageName::free},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(look_up_page_name(dir.file(c.name).c_str()), c.expected);
    }
}

}  // namespace
