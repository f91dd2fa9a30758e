#pragma once
// The end of the user's session (signing out, a restart, a shutdown) while the
// program runs. The system asks every top-level window whether the session may end
// (WM_QUERYENDSESSION), then tells each that it ends (WM_ENDSESSION) and allows
// about 5 s in all before it ends the process wherever it is. Work that must not be
// cut off (a recording still to be finalized, an auto-copy being written) registers
// here. A window told that the session ends asks every piece of work to stop and
// waits for it, up to a deadline 4 s on that every window waiting at the same time
// shares.
//
// The user may still cancel on the system's shutdown screen while another program
// holds the end up, and then no WM_ENDSESSION FALSE need follow: the program lives
// on. So the session counts as ending only while a window's handler waits; once
// the last one has returned (or a FALSE came), work is no longer stopped, and the
// next end fixes a deadline of its own.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

inline constexpr std::chrono::milliseconds session_end_limit{4000};
// How often a waiting window looks whether the work has finished.
inline constexpr std::chrono::milliseconds session_end_poll{10};

struct SessionEndTiming {
    std::function<std::chrono::nanoseconds()> now;
    std::function<void(std::chrono::milliseconds)> sleep;
};

class SessionEnd {
public:
    struct Work {
        // Asks the work to end; called when the session ends (at once for work
        // added while it ends). May be empty.
        std::function<void()> stop;
        // True once the work has ended.
        std::function<bool()> finished;
    };

    // Registers work until remove is called with the answer.
    std::uint64_t add(Work work);
    void remove(std::uint64_t id);

    // The session ends (WM_ENDSESSION TRUE). When no other handler is waiting, this
    // fixes the deadline at now + 4 s and asks the registered work to stop; then it
    // waits until all of it has finished, the deadline has passed or the end is
    // called off. True when all of it finished.
    bool end(const SessionEndTiming& timing);
    // The session does not end after all (WM_ENDSESSION FALSE): handlers still
    // waiting return, and the program is back to normal.
    void call_off();
    // Waits as end does, for this one condition, while the session is ending; true
    // when it finished, or at once when the session is not ending (any more).
    bool wait_until(const std::function<bool()>& finished, const SessionEndTiming& timing) const;
    // While a handler of the session's end waits.
    bool ending() const;

private:
    // Nothing when the end that fixed deadline is over before finished.
    std::optional<bool> wait_within(const std::function<bool()>& finished, std::uint64_t end_number,
                                    std::chrono::nanoseconds deadline, const SessionEndTiming& timing) const;
    bool all_finished() const;

    mutable std::mutex mutex_;
    std::vector<std::pair<std::uint64_t, Work>> work_;
    std::uint64_t next_id_ = 1;
    // The end under way: its deadline, its number (counting every end begun or
    // called off) and the handlers waiting within it.
    std::optional<std::chrono::nanoseconds> deadline_;
    std::uint64_t end_number_ = 0;
    int waiting_ = 0;
};

// The process's own.
SessionEnd& process_session_end();

// The steady clock and a plain sleep.
SessionEndTiming steady_session_end_timing();
