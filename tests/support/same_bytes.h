// An assertion for byte strings too long to print whole, as pages and loaded texts are:
// where they differ, it says at which offset, and shows the bytes around it, escaped.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

// Empty where actual and expected hold the same bytes; else where and how they differ.
std::string bytes_difference(std::string_view actual, std::string_view expected);

::testing::AssertionResult same_bytes(const char* actual_expression,
                                      const char* expected_expression, std::string_view actual,
                                      std::string_view expected);
::testing::AssertionResult same_bytes(const char* actual_expression,
                                      const char* expected_expression, const std::string& actual,
                                      const std::string& expected);
// A file's bytes, as TempDir::read gives them: nothing where there is no file.
::testing::AssertionResult same_bytes(const char* actual_expression,
                                      const char* expected_expression,
                                      const std::optional<std::string>& actual,
                                      const std::optional<std::string>& expected);

#define EXPECT_SAME_BYTES(actual, expected) EXPECT_PRED_FORMAT2(same_bytes, actual, expected)
#define ASSERT_SAME_BYTES(actual, expected) ASSERT_PRED_FORMAT2(same_bytes, actual, expected)
