// Text out as the page and the messages need it: every line feed as CR LF.
#include "text_output.h"

// Cuts the text at each line feed and puts kLineEnd in its place: "a\nb" goes out as "a",
// kLineEnd, "b".
void TextOutput::write(std::string_view text) {
    while (!text.empty()) {
        const void* newline = std::memchr(text.data(), '\n', text.size());
        if (newline == nullptr) {
            put(text.data(), text.size());
            return;
        }
        std::size_t before = static_cast<const char*>(newline) - text.data();
        put(text.data(), before);
        put(kLineEnd.data(), kLineEnd.size());
        text.remove_prefix(before + 1);
    }
}

void TextOutput::write_through(std::string_view bytes) {
    // What is buffered came earlier, so it must reach the sink first to keep the order.
    drain();
    hand_to_sink(bytes);
}

void TextOutput::put_through(const char* data, std::size_t size) {
    // Data that would fill the buffer skips it; anything smaller surely fits once drain has
    // emptied it.
    if (size >= buffer_.size()) return write_through({data, size});
    drain();
    std::memcpy(buffer_.data(), data, size);
    used_ = size;
}

void TextOutput::drain() {
    hand_to_sink({buffer_.data(), used_});
    used_ = 0;
}

void TextOutput::hand_to_sink(std::span<const char> bytes) {
    // The first failure sticks: later bytes are dropped without trying the sink, and flush reports
    // it.
    if (!bytes.empty() && !failed_ && !sink_.put(bytes)) failed_ = true;
}

bool TextOutput::flush() {
    drain();
    return !failed_;
}

bool StdioSink::put(std::span<const char> data) {
    // Flushing each time brings out a write error that stdio's own buffer would otherwise hold
    // back.
    return std::fwrite(data.data(), 1, data.size(), file_) == data.size() &&
           std::fflush(file_) == 0;
}
