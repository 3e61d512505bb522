// Listing files of any size, the same bytes every time, for the benchmark.
#include "listing_generator.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace {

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
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
        z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t bound) { return next() % bound; }
    std::size_t between(std::size_t low, std::size_t high) { return low + below(high - low + 1); }

private:
    std::uint64_t state_ = 20261211;
};

// Appends count words; with utf8, a third of them beyond ASCII.
void append_words(std::string& line, Random& random, std::size_t count, bool capitalised,
                  bool utf8) {
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) line += ' ';
        if (utf8 && random.below(3) == 0) {
            line += kUtf8Words[random.below(kUtf8WordCount)];
            continue;
        }
        std::size_t start = line.size();
        line += kWords[random.below(kWordCount)];
        if (capitalised) line[start] = static_cast<char>(line[start] - ('a' - 'A'));
    }
}

void append_listing(std::string& out, Random& random, bool utf8) {
    append_words(out, random, random.between(1, 6), random.below(2) == 0, utf8);
    out += "\r\nhttps://www.";
    append_words(out, random, 1, false, false);
    out += ".example/";
    append_words(out, random, 1, false, false);
    out += '/' + std::to_string(random.below(100000)) + ".html\r\n";
    if (random.below(10) == 0) {
        out += '*';
    } else {
        append_words(out, random, random.between(2, 12), false, utf8);
    }
    out += "\r\n";
}

}  // namespace

std::size_t generate_listings(const std::string& path, std::size_t count, Words words) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    Random random;
    std::string chunk;
    std::size_t size = 0;
    for (std::size_t i = 0; i < count; ++i) {
        append_listing(chunk, random, words == Words::utf8);
        if (chunk.size() > (1 << 20) || i + 1 == count) {
            file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            size += chunk.size();
            chunk.clear();
        }
    }
    if (!file.flush()) throw std::runtime_error("cannot write " + path);
    return size;
}
