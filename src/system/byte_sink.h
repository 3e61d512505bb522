// Where written bytes go: the page's file, or a stream such as standard error.
#pragma once

#include <span>

class ByteSink {
public:
    // Writes all of data; false when that failed.
    virtual bool put(std::span<const char> data) = 0;

protected:
    ~ByteSink() = default;
};
