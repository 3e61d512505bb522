// brindle: turns a listing file of web links into one HTML page of links sorted by title.
#include <cstring>
#include <string>
#include <vector>

#include "listings.h"
#include "maker.h"
#include "messages.h"
#include "page.h"
#include "page_entries.h"
#include "system/process.h"
#include "system/progress.h"
#include "text_input.h"

namespace {

// The page name, its suffix and terminator fit in a buffer of 10004 bytes, the size of the
// program's line buffers from its first version; a name that did not fit was refused.
constexpr std::size_t kMaxOutputLength = 10004 - kPageSuffix.size() - 1;

void say_banner() {
    say({"Welcome to Brindle v1.1 - free software from the Brindle project.\n"});
    say({kMakerEmail, "\n", kHomepage, "\n\n"});
}

[[noreturn]] void fail_usage() {
    fail({"Wrong number of command line arguments.\n",
          "Must be in the form: brindle input output.\n", "Example: brindle list.txt sorted\n",
          "The output file argument should contain no extension. I'll add the .html .\n",
          "Refer to the readme.txt file for info on how the input file should be formatted.\n",
          "The input file has 3 lines for each listing in the following format:\n\n"
          "title\naddress\ndescription\n\n"});
}

// The run, step by step; a step that fails says so, and the run ends there.
void run(int argc, char** argv) {
    say_banner();
    std::vector<std::string> arguments = program_arguments(argc, argv);
    if (arguments.size() != 3) fail_usage();
    const char* input_path = arguments[1].c_str();
    const char* output = arguments[2].c_str();
    if (std::strlen(output) > kMaxOutputLength) fail({"Output file name is too long!\n"});
    std::string page_name = std::string(output).append(kPageSuffix);

    std::unique_ptr<TextInput> input = TextInput::open(input_path);
    if (input == nullptr) fail({"Cannot find input file ", input_path, " !\n"});
    say({"Reading in ", input_path, ".\n"});
    Listings listings = read_listings(std::move(input));
    announce_listings(listings.items.size(), page_name, kEntryOpening);

    say({"Sorting links.\n"});
    sort_listings(listings);

    say({"Generating ", page_name, " .\n"});
    write_page(listings, page_name.c_str());

    say({"Done.\n"});
}

}  // namespace

int main(int argc, char** argv) {
    prepare_process();
    return exit_status_of([&] { run(argc, argv); });
}
