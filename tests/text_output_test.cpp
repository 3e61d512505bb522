// Writing text: line feeds as CR LF, and a failed write remembered.
#include "text_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

TEST(TextOutput, WritesEachLineFeedAsCarriageReturnLineFeed) {
    // The first five characters, "<A>\n\n", go out in one write and the rest in another, so the
    // first call ends right on a line feed.
    const std::string text = "<A>\n\nb" + std::string(100, 'z') + "\n";
    for (std::size_t buffer_size : {1, 2, 3, 64, 4096}) {
        SCOPED_TRACE(buffer_size);
        TempDir dir;
        std::FILE* file = std::fopen(dir.file("out").c_str(), "wb");
        std::vector<char> buffer(buffer_size);
        StdioSink sink(file);
        TextOutput out(sink, buffer);
        out.write(text.substr(0, 5));
        out.write(text.substr(5));
        // These bytes must keep their single CR, and must come after the text written before them,
        // even where that still waits in the buffer.
        out.write_through("as it is\r\n");
        out.write("x\n");
        EXPECT_TRUE(out.flush());
        // Closing hands the system what stdio still holds, so it has to come before reading back.
        std::fclose(file);
        EXPECT_EQ(dir.read("out"), crlf(text) + "as it is\r\nx\r\n");
    }
}

// Takes some bytes, then fails, as a full disk does.
class FillingSink final : public ByteSink {
public:
    explicit FillingSink(std::size_t room) : room_(room) {}
    bool put(std::span<const char> data) override {
        ++puts_;
        // A block too large is refused whole and room_ stays, so a smaller one could still succeed
        // later; only the count of puts shows whether one was tried.
        if (data.size() > room_) return false;
        room_ -= data.size();
        return true;
    }
    int puts() const { return puts_; }

private:
    std::size_t room_;
    int puts_ = 0;
};

TEST(TextOutput, ReportsAFailedWriteAndDropsTheRest) {
    FillingSink sink(40);
    char buffer[16];
    TextOutput out(sink, buffer);
    // 100 bytes are more than the 16 of the buffer and the 40 of the sink together, so a put has
    // failed by the time this returns.
    out.write(std::string(100, 'x'));
    int puts_until_failure = sink.puts();
    out.write("tail\n");
    out.write_through("more");
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(sink.puts(), puts_until_failure);
}

}  // namespace
