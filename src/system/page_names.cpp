// The temporary name of the page's file, the same on every platform.
#include "page_names.h"

std::string temporary_name(std::string_view page_name, std::string_view letters,
                           std::mt19937& random) {
    constexpr std::size_t kPageNameKept = 200;
    std::string_view base = last_part(page_name);
    std::string name(page_name.substr(0, page_name.size() - base.size()));
    name.append(".").append(base.substr(0, kPageNameKept)).append(".brindle-");
    for (int i = 0; i < 6; ++i) name += letters[random() % letters.size()];
    return name;
}
