#pragma once
// The end of the user's session (signing out, a restart, a shutdown) while the
// program runs. The system asks every top-level window whether the session may end
// (WM_QUERYENDSESSION), then tells each that it ends (WM_ENDSESSION) and allows
// about 5 s in all before it ends the process wherever it is. Work that must not be
// cut off (a recording still to be finalized, an auto-copy being written) registers
// here. The first window told that the session ends asks every piece of work to
// stop and fixes one deadline, 4 s on, that every window's wait shares.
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
        // Asks the work to end; called once, when the session ends (at once for work
        // added after that). May be empty.
        std::function<void()> stop;
        // True once the work has ended.
        std::function<bool()> finished;
    };

    // Registers work until remove is called with the answer.
    std::uint64_t add(Work work);
    void remove(std::uint64_t id);

    // The session ends. The first call fixes the deadline at now + 4 s and asks the
    // registered work to stop; every call then waits until all of it has finished or
    // the deadline has passed. True when all of it finished.
    bool end(const SessionEndTiming& timing);
    // Waits as end does, for this one condition, when the session is ending; true at
    // once when it is not.
    bool wait_until(const std::function<bool()>& finished, const SessionEndTiming& timing) const;
    // Since the first end.
    bool ending() const;

private:
    bool all_finished() const;

    mutable std::mutex mutex_;
    std::vector<std::pair<std::uint64_t, Work>> work_;
    std::uint64_t next_id_ = 1;
    std::optional<std::chrono::nanoseconds> deadline_;
};

// The process's own.
SessionEnd& process_session_end();

// The steady clock and a plain sleep.
SessionEndTiming steady_session_end_timing();
