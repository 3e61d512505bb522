// Writing text the way the page and the messages are written, the same on every platform:
// every line feed goes out as CR LF.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "system/byte_sink.h"

// How every line of the page and of the messages ends, whatever the platform.
inline constexpr std::string_view kLineEnd = "\r\n";

// A stdio stream as a ByteSink; each put is flushed at once.
class StdioSink final : public ByteSink {
public:
    explicit StdioSink(std::FILE* file) : file_(file) {}
    bool put(std::span<const char> data) override;

private:
    std::FILE* file_;
};

// Writes to a sink through a buffer the caller provides, each line feed as CR LF.
// A failed write is remembered, and later writes are dropped.
class TextOutput {
public:
    TextOutput(ByteSink& sink, std::span<char> buffer) : sink_(sink), buffer_(buffer) {}

    void write(std::string_view text);
    // Writes bytes as they are, straight to the sink after what is buffered: text that holds
    // no line feed, or holds them as CR LF already, in large blocks, which a copy into the
    // buffer would only slow down.
    void write_through(std::string_view bytes);
    // Hands the buffered bytes to the sink; false once any write failed.
    bool flush();

private:
    void put(const char* data, std::size_t size) {
        if (size == 0) return;
        if (size <= buffer_.size() - used_) {
            std::memcpy(buffer_.data() + used_, data, size);
            used_ += size;
        } else {
            put_through(data, size);
        }
    }
    void put_through(const char* data, std::size_t size);
    void drain();
    void hand_to_sink(std::span<const char> bytes);

    ByteSink& sink_;
    std::span<char> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
};
