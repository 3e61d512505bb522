// Messages to the user, on standard error with every line feed as CR LF, and the end of a
// run that fails.
#pragma once

#include <initializer_list>
#include <new>
#include <string_view>

// Writes the pieces, one after another, as one message.
void say(std::initializer_list<std::string_view> pieces);

// Thrown once a failure has been said: it unwinds to the run's start, and every file and
// thread the run holds is closed, removed or joined on the way, before the run ends with
// status 1.
struct RunFailed {};

// Writes the message and throws RunFailed, which ends the run with status 1 where it
// reaches exit_status_of.
[[noreturn]] inline void fail(std::initializer_list<std::string_view> pieces) {
    say(pieces);
    throw RunFailed{};
}

// Runs run and returns its exit status: 0, or 1 where it failed. A failed allocation
// anywhere in it is said as "Ran out of memory.".
template <class Run>
int exit_status_of(Run&& run) {
    try {
        run();
        return 0;
    } catch (const RunFailed&) {
        return 1;
    } catch (const std::bad_alloc&) {
        say({"Ran out of memory."});
        return 1;
    }
}
