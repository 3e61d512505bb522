// The read-ahead's hand-over, between a reader and the thread that takes what arrived:
// every stretch is seen, in order, with nothing lost between the two; the reader keeps
// within its distance; and a stopped reader ends.
#include "read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "watchdog.h"

namespace {

// A reader that makes the bytes ready one at a time, up to size, as the file's reader
// does a read at a time, and keeps how far it ever was beyond what the other thread says
// it has taken.
struct Reader {
    ReadAhead& read_ahead;
    std::size_t size;
    std::atomic<std::size_t>& taken_so_far;
    std::size_t furthest_lead = 0;
    std::size_t ready = 0;

    void operator()() {
        for (bool more = true; more && read_ahead.may_read();) {
            ++ready;
            furthest_lead = std::max(furthest_lead, ready - taken_so_far.load());
            more = ready < size;
            read_ahead.make_ready(ready, more);
        }
    }
};

TEST(ReadAhead, GivesEveryStretchInOrderAndKeepsWithinItsDistance) {
    Watchdog watchdog(std::chrono::seconds(180), "the read-ahead's two threads hang");
    for (std::size_t most_ahead : {1, 2, 64}) {
        SCOPED_TRACE("at most " + std::to_string(most_ahead) + " ahead");
        constexpr std::size_t kSize = 20000;  // a hand-over for nearly every byte
        ReadAhead read_ahead(0, most_ahead);
        std::atomic<std::size_t> taken_so_far = 0;
        Reader reader{read_ahead, kSize, taken_so_far};
        std::thread reading(std::ref(reader));
        std::vector<std::size_t> seen;
        for (std::size_t taken = 0;;) {
            const ReadAhead::Ready ready = read_ahead.take(taken);
            taken_so_far = ready.upto;
            if (ready.upto > taken) seen.push_back(ready.upto);
            taken = ready.upto;
            if (ready.last) break;
        }
        reading.join();
        ASSERT_FALSE(seen.empty());
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a stretch twice";
        EXPECT_EQ(seen.back(), kSize);
        // The counter here learns of each take a moment after the reader may, so the
        // lead it measures may be up to twice the distance; a reader that ignored the
        // distance would run thousands ahead.
        EXPECT_LE(reader.furthest_lead, 2 * most_ahead);
    }
}

TEST(ReadAhead, AStoppedReaderEnds) {
    Watchdog watchdog(std::chrono::seconds(180), "a stopped reader goes on waiting");
    for (int round = 0; round < 200; ++round) {
        ReadAhead read_ahead(0, 4);
        std::atomic<std::size_t> taken_so_far = 0;
        Reader reader{read_ahead, std::size_t{1} << 40, taken_so_far};  // never ends alone
        std::thread reading(std::ref(reader));
        std::size_t taken = 0;
        for (int take = 0; take < round % 5; ++take) taken = read_ahead.take(taken).upto;
        read_ahead.stop();
        reading.join();
        EXPECT_LE(reader.ready, taken + 4);
    }
}

}  // namespace
