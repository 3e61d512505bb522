// The hand-over between a thread that reads a file ahead, into a block that does not move,
// and the thread that takes what has arrived.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

// The reader says how far the bytes are ready, and reads on only while what is ready is
// less than a set distance beyond what the other thread has taken; the other thread takes
// all that is ready, and may stop the reader. Every change is made and waited for under one
// lock, so that neither side misses the other's.
class ReadAhead {
public:
    // What is ready to be taken.
    struct Ready {
        std::size_t upto;  // the bytes are read up to here
        bool last;         // the reader reads no more
    };

    // The bytes are ready up to start; the reader keeps less than most_ahead bytes ready
    // beyond what was taken.
    ReadAhead(std::size_t start, std::size_t most_ahead)
        : most_ahead_(most_ahead), ready_{start, false}, taken_(start) {}

    // ---- The reader's side.

    // Waits until the reader may read again; false where it must stop instead.
    bool may_read() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || ready_.upto - taken_ < most_ahead_; });
        return !stopped_;
    }
    // The bytes are ready up to upto; more is false once the reader reads no more.
    void make_ready(std::size_t upto, bool more) {
        {
            std::lock_guard lock(mutex_);
            ready_ = {upto, !more};
        }
        changed_.notify_all();
    }

    // ---- The other side.

    // Waits for bytes ready beyond taken, or for the reader's end, and takes all that is
    // ready: the reader may then read further while this thread looks at them.
    Ready take(std::size_t taken) {
        Ready now;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return ready_.upto > taken || ready_.last; });
            now = ready_;
            taken_ = now.upto;
        }
        changed_.notify_all();
        return now;
    }
    // Stops the reader, as where what arrived was refused, or is to be read on alone.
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
    Ready ready_;
    std::size_t taken_;
    bool stopped_ = false;
};
