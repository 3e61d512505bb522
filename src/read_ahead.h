// The hand-over between a thread that reads a file ahead, into a block that does not move,
// and the thread that hands on what has arrived.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

// The reader publishes how far the text is ready, and reads on only while what it has
// published is less than a set distance beyond what the other thread has handed on; the
// other thread takes what was published, and may stop the reader. Every change is made and
// waited for under one lock, so that neither side misses the other's.
class ReadAhead {
public:
    // What the reader has published.
    struct Published {
        std::size_t upto;   // the text is ready up to here
        bool may_hold_nul;  // false where the text so far surely holds no NUL
        bool last;          // the reader reads no more
    };

    // The text is ready up to start; the reader keeps less than most_ahead bytes published
    // beyond what was handed on.
    ReadAhead(std::size_t start, std::size_t most_ahead)
        : most_ahead_(most_ahead), published_{start, false, false}, handed_on_(start) {}

    // ---- The reader's side.

    // Waits until the reader may read again; false where it must stop instead.
    bool may_read() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || published_.upto - handed_on_ < most_ahead_; });
        return !stopped_;
    }
    // The text is ready up to upto; more is false once the reader reads no more.
    void publish(std::size_t upto, bool may_hold_nul, bool more) {
        {
            std::lock_guard lock(mutex_);
            published_ = {upto, may_hold_nul, !more};
        }
        changed_.notify_all();
    }

    // ---- The other side.

    // Waits for text beyond taken, or for the reader's end, and hands on all that was
    // published: the reader may then read further while this thread looks at it.
    Published take(std::size_t taken) {
        Published now;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return published_.upto > taken || published_.last; });
            now = published_;
            handed_on_ = now.upto;
        }
        changed_.notify_all();
        return now;
    }
    // Stops the reader, as where what arrived was refused.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    const std::size_t most_ahead_;
    Published published_;
    std::size_t handed_on_;
    bool stopped_ = false;
};
