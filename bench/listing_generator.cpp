// Listing files of any size, the same bytes every time, for the benchmark.
#include "listing_generator.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

// Each word is lower-case ASCII letters only: append_words makes a capital by subtracting from the
// first byte, and append's cut to 160 bytes counts on short words, here at most nine letters.
// Order matters too, as a draw picks a word by its index.
constexpr std::string_view kWords[] = {
    "alpha",   "archive", "bamboo",  "beacon",   "binary",    "border",  "bridge",  "canyon",
    "carbon",  "castle",  "cedar",   "channel",  "cinder",    "circuit", "cloud",   "compass",
    "copper",  "coral",   "crystal", "delta",    "desert",    "digital", "dragon",  "ember",
    "engine",  "falcon",  "field",   "forest",   "fossil",    "garden",  "glacier", "granite",
    "harbor",  "harvest", "horizon", "island",   "jasmine",   "journal", "kernel",  "lantern",
    "lattice", "library", "marble",  "meadow",   "mirror",    "monsoon", "network", "nimbus",
    "orbit",   "orchard", "packet",  "pebble",   "pioneer",   "planet",  "prism",   "quarry",
    "quartz",  "radius",  "raven",   "ribbon",   "river",     "rocket",  "saddle",  "signal",
    "silver",  "sparrow", "spiral",  "summit",   "tangent",   "thunder", "timber",  "tundra",
    "umbra",   "valley",  "vector",  "velvet",   "willow",    "window",  "zenith",  "zephyr",
    "guide",   "notes",   "recipes", "tutorial", "reference", "the",     "of",      "and",
    "for",     "with",    "news",    "blog",     "wiki",      "forum",   "docs",    "project",
    "tools",   "daily",
};
// Computed from the array, so a word can be added without touching a number here; but the draws
// are taken modulo this count, so adding one changes nearly the whole of a generated file.
constexpr std::size_t kWordCount = sizeof kWords / sizeof kWords[0];

// Words beyond ASCII, in the scripts a listing file may hold: accented Latin, Greek,
// Cyrillic, Han and kana, Hangul, emoji.
constexpr std::string_view kUtf8Words[] = {
    "caf\xc3\xa9",
    "na\xc3\xafve",
    "\xc3\xbc"
    "ber",
    "fa\xc3\xa7"
    "ade",
    "cr\xc3\xa8me",
    "Z\xc3\xbcrich",
    "S\xc3\xa3o",
    "\xc3\xa9"
    "cole",
    "sm\xc3\xb6rg\xc3\xa5s",
    "Krak\xc3\xb3w",
    "\xc5\x81\xc3\xb3"
    "d\xc5\xba",
    "\xc3\xb1"
    "and\xc3\xba",
    "\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1",
    "\xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x82",
    "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0",
    "\xd0\xba\xd0\xbd\xd0\xb8\xd0\xb3\xd0\xb0",
    "\xe6\x9d\xb1\xe4\xba\xac",
    "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",
    "\xe3\x81\x8b\xe3\x81\xaa",
    "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4",
    "\xf0\x9f\x98\x80",
    "\xf0\x9f\x8c\x8d",
};
constexpr std::size_t kUtf8WordCount = sizeof kUtf8Words / sizeof kUtf8Words[0];

// splitmix64: small, fast, and the same on every platform.
class Random {
public:
    // The state only steps by a fixed odd constant, wrapping modulo 2^64; the shifts and
    // multiplications then scramble a copy of it, so the result never feeds back into the state.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
        z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
        return z ^ (z >> 31);
    }
    // From 0 to bound - 1, at the cost of one draw. A bound of 0 would divide by zero.
    std::size_t below(std::size_t bound) { return next() % bound; }
    // Both ends are included: between(1, 6) is 1 + below(6), so 1 to 6. Low must not be above
    // high.
    std::size_t between(std::size_t low, std::size_t high) { return low + below(high - low + 1); }

private:
    // A fixed start, so that each new Random gives the same sequence; another value here makes
    // other files, whose timings do not compare with earlier ones.
    std::uint64_t state_ = 20261211;
};

// Appends count words; with utf8, a third of them beyond ASCII.
void append_words(std::string& line, Random& random, std::size_t count, bool capitalised,
                  bool utf8) {
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) line += ' ';
        // Without utf8 the test stops before below(3) and takes no draw, so the ASCII and UTF-8
        // files part early and are not the same listings with some words replaced.
        if (utf8 && random.below(3) == 0) {
            line += kUtf8Words[random.below(kUtf8WordCount)];
            // Skips the capital: these words may begin with a byte of a longer UTF-8 sequence,
            // which the subtraction below would break.
            continue;
        }
        // The line may already hold text, so the new word's first letter is found by its offset,
        // taken before the word is appended.
        std::size_t start = line.size();
        line += kWords[random.below(kWordCount)];
        // For example 'c' (99) less 32 is 'C' (67).
        if (capitalised) line[start] = static_cast<char>(line[start] - ('a' - 'A'));
    }
}

// Appends one listing as three lines, each ended by CR LF: title, address, description. The word
// counts start at 1 and 2, never 0, so no line is empty, which the benchmark's pipeline relies on
// when it joins lines in threes.
void append_listing(std::string& out, Random& random, bool utf8) {
    append_words(out, random, random.between(1, 6), random.below(2) == 0, utf8);
    out += "\r\nhttps://www.";
    // The address takes its words with utf8 false, so it stays ASCII in the UTF-8 file as well.
    append_words(out, random, 1, false, false);
    out += ".example/";
    append_words(out, random, 1, false, false);
    out += '/' + std::to_string(random.below(100000)) + ".html\r\n";
    // One listing in ten has a lone asterisk for its description, which the benchmark's pipeline
    // takes to mean that there is none.
    if (random.below(10) == 0) {
        out += '*';
    } else {
        append_words(out, random, random.between(2, 12), false, utf8);
    }
    out += "\r\n";
}

// ---- Listings like real pages'.

// Families of titles that share a long beginning, as documentation sets' do, each with its
// site; some beyond ASCII, as real titles are in 3 % of their bytes.
struct Family {
    // Views of string literals, which last as long as the program, so a site can be handed on
    // without copying it.
    std::string_view beginning, site;
};
// append_name writes straight after the beginning, so each one carries its own final space, dot or
// colons where it needs them. The French one is split in two literals because the "a" after \xa7
// would otherwise be read as another hex digit.
constexpr Family kFamilies[] = {
    {"Uses of Class java.util.", "docs.example.org/javase/17/docs/api/java.base/java/util"},
    {"Uses of Class java.lang.", "docs.example.org/javase/17/docs/api/java.base/java/lang"},
    {"Uses of Interface org.apache.commons.", "commons.example.org/proper/apidocs/org/apache"},
    {"libstdc++: std::", "gcc.example.org/onlinedocs/libstdc++/latest-doxygen/a0"},
    {"libstdc++: __gnu_cxx::", "gcc.example.org/onlinedocs/libstdc++/latest-doxygen/a1"},
    {"pandas.core.groupby.", "pandas.example.org/docs/reference/api/pandas.core.groupby"},
    {"pandas.DataFrame.", "pandas.example.org/docs/reference/api/pandas.DataFrame"},
    {"numpy.ndarray.", "numpy.example.org/doc/stable/reference/generated/numpy.ndarray"},
    {"The Linux Kernel documentation: ", "www.kernel.example.org/doc/html/latest"},
    {"Python 3.11 documentation \xe2\x80\x94 ", "docs.python.example.org/3.11/library"},
    {"Python 3.12 documentation \xe2\x80\x94 ", "docs.python.example.org/3.12/library"},
    {"GNU Coreutils: ", "www.gnu.example.org/software/coreutils/manual/html_node"},
    {"GLib \xe2\x80\x93 2.0: ", "docs.gtk.example.org/glib"},
    {"GTK 4 reference: Gtk", "docs.gtk.example.org/gtk4/class"},
    {"Debian Policy Manual \xe2\x80\x94 ", "www.debian.example.org/doc/debian-policy"},
    {"PostgreSQL 15 Documentation: ", "www.postgresql.example.org/docs/15"},
    {"Qt 6 \xe2\x80\x94 Q", "doc.qt.example.org/qt-6"},
    {"cppreference: std::", "en.cppreference.example.org/w/cpp"},
    {"Rust std::collections::", "doc.rust-lang.example.org/std/collections"},
    {"MDN Web Docs: HTMLElement.", "developer.mozilla.example.org/en-US/docs/Web/API"},
    {"Bash Reference Manual: ", "www.gnu.example.org/software/bash/manual/html_node"},
    {"The Go Programming Language: package ", "pkg.go.example.org/std"},
    {"Node.js v18 Documentation: ", "nodejs.example.org/docs/latest-v18.x/api"},
    {"Documentation fran\xc3\xa7"
     "aise de ",
     "docs.example.fr/reference"},
    {"Chapter ", "book.example.org/chapters"},
    {"Index of /", "mirror.example.org/pub"},
    {"numpy.", "numpy.example.org/doc/stable/reference/generated"},
    {"systemd.", "www.freedesktop.example.org/software/systemd/man"},
    {"man ", "manpages.example.org/bookworm"},
    {"perl", "perldoc.example.org"},
    {"git-", "git-scm.example.org/docs"},
    {"Re: ", "lists.example.org/archives/html"},
    {"Kategorie:", "de.wiki.example.org/wiki"},
    {"Category:", "en.wiki.example.org/wiki"},
};
constexpr std::size_t kFamilyCount = sizeof kFamilies / sizeof kFamilies[0];

// The parts of names in documentation: classes, functions, modules.
constexpr std::string_view kNameParts[] = {
    "Abstract", "Array",  "Buffer", "Builder", "Cache",    "Channel", "Collection", "Config",
    "Context",  "Date",   "Entry",  "Event",   "Factory",  "File",    "Frame",      "Group",
    "Handler",  "Hash",   "Index",  "Input",   "Iterator", "Key",     "Layout",     "List",
    "Loader",   "Lock",   "Map",    "Matrix",  "Node",     "Object",  "Option",     "Output",
    "Parser",   "Path",   "Pool",   "Queue",   "Reader",   "Record",  "Reference",  "Series",
    "Set",      "Socket", "Stream", "String",  "Table",    "Thread",  "Timer",      "Tree",
    "Value",    "Vector", "View",   "Window",  "Writer",   "agg",     "apply",      "count",
    "cumsum",   "filter", "first",  "head",    "mean",     "nth",     "resample",   "rolling",
};
constexpr std::size_t kNamePartCount = sizeof kNameParts / sizeof kNameParts[0];

// A word made of syllables, nearly always a new one: the head of a title in no family.
void append_coined_word(std::string& title, Random& random) {
    // 16 consonants and 5 vowels make 80 syllables, so even the shortest words, of three, have
    // 512,000 forms.
    constexpr std::string_view kConsonants = "bcdfghklmnprstvz", kVowels = "aeiou";
    const std::size_t syllables = random.between(3, 5);
    for (std::size_t i = 0; i < syllables; ++i) {
        title += kConsonants[random.below(kConsonants.size())];
        title += kVowels[random.below(kVowels.size())];
    }
    // Each syllable is exactly two bytes, so stepping back 2 * syllables finds this word's first
    // letter, wherever the title began: after "git-" and three syllables the size is 10, and 10 -
    // 6 = 4.
    title[title.size() - 2 * syllables] -= 'a' - 'A';
}

// A name of one to three parts, as the families' titles end. After a short beginning, the
// name mostly begins with a word of its own, so that those titles part before 16 bytes.
void append_name(std::string& title, Random& random) {
    // The size is that of the family's beginning, in bytes: "git-" (4) gets a coined word two
    // times in three, "pandas.DataFrame." (17) never does.
    if (title.size() < 16 && random.below(3) != 0) append_coined_word(title, random);
    const std::size_t parts = random.between(1, 3);
    for (std::size_t i = 0; i < parts; ++i) {
        // Two joins in three have no separator, giving names such as "ArrayBuffer"; the others are
        // split evenly between a dot and two colons.
        if (i != 0 && random.below(3) == 0) title += random.below(2) == 0 ? "." : "::";
        title += kNameParts[random.below(kNamePartCount)];
    }
    if (random.below(4) == 0)
        title += " \xe2\x80\x94 " + std::string(kWords[random.below(kWordCount)]);
}

// A title as real pages have them, and the site it belongs to.
struct RealTitle {
    std::string text;
    // Points into kFamilies or at a literal, never into text, so it stays valid when the pool
    // moves or copies its titles.
    std::string_view site;
};

RealTitle real_title(Random& random) {
    // One title in five is in no family, and one in ten of those mixes in words beyond ASCII.
    if (random.below(5) == 0) {  // a title in no family
        std::string text;
        append_coined_word(text, random);
        text += ' ';
        append_words(text, random, random.between(2, 7), random.below(2) == 0,
                     random.below(10) == 0);
        return {text, "www.example.org/pages"};
    }
    const Family& family = kFamilies[random.below(kFamilyCount)];
    std::string text(family.beginning);
    append_name(text, random);
    if (random.below(2) == 0) {
        text += ' ';
        append_words(text, random, random.between(1, 6), false, false);
    }
    return {text, family.site};
}

// Draws the titles from a pool of distinct ones, the first ones far more often than the
// last, so that many titles stand many times in the file, as the same page's title does.
class RealListings {
public:
    RealListings(std::size_t count, Random& random) {
        // A million listings get a pool of 500,000 titles. At least one is made, even for a count
        // of 0 or 1, as append needs an entry to pick.
        const std::size_t distinct = std::max<std::size_t>(1, count / 2);
        for (std::size_t i = 0; i < distinct; ++i) pool_.push_back(real_title(random));
    }

    void append(std::string& out, Random& random) {
        // The top 53 bits, as many as a double holds exactly, over 2^53: u is at least 0 and
        // always below 1, which keeps the index below inside the pool.
        const double u = static_cast<double>(random.next() >> 11) / (1ull << 53);
        // Squaring u crowds the draws towards the front: u = 0.5 gives index 125,000 of 500,000,
        // so half of the listings share the first quarter of the pool, and a tenth of them its
        // first hundredth.
        const RealTitle& title = pool_[static_cast<std::size_t>(u * u * pool_.size())];
        out += title.text;
        out += "\r\nhttps://";
        out += title.site;
        out += "/latest/" + std::string(kNameParts[random.below(kNamePartCount)]) + '/' +
               std::to_string(random.below(1000000)) + "-" +
               std::string(kWords[random.below(kWordCount)]) + ".html\r\n";
        if (random.below(40) < 3) {  // 7.5 %
            out += '*';
        } else {
            std::string description;
            // A length to reach, not an exact one: whole words are added until it is met. Lengths
            // above 160, a little over half of those drawn, lead to the cut below, which leaves
            // 151 to 160 bytes, since a space is never more than ten bytes from the next.
            const std::size_t wanted = random.between(30, 320);
            while (description.size() < wanted) {
                if (!description.empty()) description += ' ';
                description += kWords[random.below(kWordCount)];
            }
            // Cut at a word to 160 bytes, as a page's summary is.
            if (description.size() > 160) description.resize(description.rfind(' ', 160));
            out += description;
        }
        out += "\r\n";
    }

private:
    // In order of drawing; a title's place here alone decides how often it is used.
    std::vector<RealTitle> pool_;
};

}  // namespace

// Returns the number of bytes in the file, replacing any file at path; a count of 0 leaves it
// empty. Random starts afresh on each call and append_listing does not depend on count, so a
// shorter ASCII or UTF-8 file is the beginning of a longer one. A real-like file is not, as its
// pool's size follows count.
std::size_t generate_listings(const std::string& path, std::size_t count, Words words) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    Random random;
    std::optional<RealListings> real;
    // The pool is drawn before any listing and from the same Random, so the listings carry on
    // where it stopped. The other kinds never pay for a pool.
    if (words == Words::real) real.emplace(count, random);
    std::string chunk;
    std::size_t size = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (real) {
            real->append(chunk, random);
        } else {
            append_listing(chunk, random, words == Words::utf8);
        }
        // Writes in pieces of just over 1 MiB, so memory stays small whatever the count; the
        // second test writes what is left after the last listing.
        if (chunk.size() > (1 << 20) || i + 1 == count) {
            file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            size += chunk.size();
            chunk.clear();
        }
    }
    // A stream that failed stays failed, so this one check also catches a file that did not open
    // and any earlier write that went wrong.
    if (!file.flush()) throw std::runtime_error("cannot write " + path);
    return size;
}
