/*
 * Finds the first byte at which two texts differ and describes it with a short, escaped excerpt of
 * each, so that a failure message stays readable for large or binary contents. bytes_difference
 * does the comparing and gives an empty string for equal texts. The same_bytes overloads turn that
 * into GoogleTest results, in the form its predicate-format assertions call; the one for optionals
 * first settles whether a side is missing.
 */
#include "same_bytes.h"

#include <algorithm>
#include <cstdio>

namespace {

// The bytes shown either side of the first difference.
constexpr std::size_t kContext = 24;

// Reading the bytes as unsigned keeps those from 0x80 up positive, so that 0xdc prints as \xdc and
// not as a sign-extended number.
std::string escaped(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\\' || c == '"') {
            out.append(1, '\\').append(1, static_cast<char>(c));
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            // Room for the backslash, the x, two digits and the terminating NUL.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

// Offset must not exceed the size of bytes. The min keeps the unsigned subtraction from wrapping:
// offset 10 starts at 0, while offset 100 in a long text shows bytes 76 to 123.
std::string around(std::string_view bytes, std::size_t offset) {
    const std::size_t from = offset - std::min(offset, kContext);
    const std::size_t to = std::min(bytes.size(), offset + kContext);
    // This holds just for an empty text. One that ends at a later offset still shows the bytes
    // before it, with nothing after the bar.
    if (from >= to) return "(its end)";
    return std::string(from > 0 ? "..." : "") + "\"" + escaped(bytes.substr(from, offset - from)) +
           "\" | \"" + escaped(bytes.substr(offset, to - offset)) + "\"" +
           (to < bytes.size() ? "..." : "");
}

}  // namespace

std::string bytes_difference(std::string_view actual, std::string_view expected) {
    // Given both ends, mismatch stops at the end of the shorter text, so a prefix counts as
    // different: "ab" and "abc" differ at byte 2, with sizes 2 and 3.
    const auto [a, e] =
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    if (a == actual.end() && e == expected.end()) return "";
    const std::size_t offset = a - actual.begin();
    return "they differ first at byte " + std::to_string(offset) + " (sizes " +
           std::to_string(actual.size()) + " and " + std::to_string(expected.size()) +
           ")\n  actual:   " + around(actual, offset) + "\n  expected: " + around(expected, offset);
}

::testing::AssertionResult same_bytes(const char* actual_expression,
                                      const char* expected_expression, std::string_view actual,
                                      std::string_view expected) {
    const std::string difference = bytes_difference(actual, expected);
    if (difference.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual_expression << " and " << expected_expression << ": " << difference;
}

::testing::AssertionResult same_bytes(const char* actual_expression,
                                      const char* expected_expression, const std::string& actual,
                                      const std::string& expected) {
    return same_bytes(actual_expression, expected_expression, std::string_view(actual),
                      std::string_view(expected));
}

::testing::AssertionResult same_bytes(const char* actual_expression,
                                      const char* expected_expression,
                                      const std::optional<std::string>& actual,
                                      const std::optional<std::string>& expected) {
    if (actual && expected)
        return same_bytes(actual_expression, expected_expression, *actual, *expected);
    if (!actual && !expected) return ::testing::AssertionSuccess();
    // Exactly one side is missing here, and the message names the expression that had no value.
    return ::testing::AssertionFailure()
           << (actual ? expected_expression : actual_expression) << " names no file";
}
