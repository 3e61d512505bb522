// The page: its name checked, its header, entries and footer written into a file of its
// own, and that file given the page's name.
#include "page.h"

#include <memory>
#include <string_view>

#include "messages.h"
#include "page_entries.h"
#include "system/page_file.h"
#include "system/page_names.h"
#include "system/progress.h"
#include "text_output.h"

namespace {

constexpr std::string_view kHeaderOpening = "<HTML>\n<HEAD>\n";
// Without it, a browser guesses the character set, and guesses UTF-8 wrong.
constexpr std::string_view kUtf8Declaration =
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n";
constexpr std::string_view kHeaderRest = "<TITLE>Sorted URLs</TITLE>\n</HEAD>\n<BODY>\n\n";
constexpr std::string_view kFooter = "\n</BODY>\n</HTML>";

// Said for every page that cannot be made, whatever stood in its way, which only a watcher
// of the run is told (the web page words each).
[[noreturn]] void fail_making_output(PageTrouble trouble) {
    announce_page_trouble(trouble);
    fail({"Error making output"});
}

[[noreturn]] void fail_page_exists(const char* page_name) {
    fail({"\nError output file ", page_name, " already exists!\n"});
}

// What the output argument names in its folder: the page's name without its suffix.
std::string_view named_in_folder(const char* page_name) {
    std::string_view last = last_part(page_name);
    return last.substr(0, last.size() - kPageSuffix.size());
}

// Nothing is written when the name is already taken, however big the page would be. An
// output argument that names a folder, as "", "pages/", "." and ".." do, would leave the
// page a name that begins with a dot: a hidden file that nobody meant. The web page says
// this rule in its own words (kPageTroubles in web/page.js): a change here changes it there.
void check_page_name(const char* page_name) {
    const std::string_view named = named_in_folder(page_name);
    if (named.empty() || named == "." || named == "..") {
        fail_making_output(PageTrouble::name_refused);
    }
    switch (look_up_page_name(page_name)) {
        case PageName::free:
            return;
        case PageName::taken:
            fail_page_exists(page_name);
        case PageName::unusable:
            fail_making_output(PageTrouble::name_unusable);
    }
}

}  // namespace

// The page is written whole into a file of its own before it gets its name, so the name
// never holds part of a page. A page file that is not published is removed before the
// run ends.
void write_page(const Listings& listings, const char* page_name, const TwoThreadSizes& sizes) {
    check_page_name(page_name);
    std::unique_ptr<PageFile> file = PageFile::create(page_name);
    if (file == nullptr) fail_making_output(PageTrouble::file_not_made);

    char buffer[4096];  // for the header and the footer: the entries go out in large blocks
    TextOutput page(*file, buffer);
    page.write(kHeaderOpening);
    if (listings.facts.utf8) page.write(kUtf8Declaration);
    page.write(kHeaderRest);
    write_entries(page, listings, sizes.page_block_entries);
    page.write(kFooter);
    bool written = page.flush() && file->finish();
    Published published = written ? file->publish() : Published::unwritten;
    file.reset();
    switch (published) {
        case Published::published:
            return;
        case Published::name_taken:
            fail_page_exists(page_name);
        case Published::failed:
            fail_making_output(PageTrouble::name_not_given);
        case Published::unwritten:
            fail({"Error writing output file ", page_name, " !\n"});
    }
}
