/*
 * Keeps a registry of work under a mutex and runs the session's end over it. The first handler of
 * a round fixes the shared deadline, bumps the end number and sends the stops; later handlers join
 * that round, and each polls outside the lock until the work has finished, the deadline has passed
 * or the number changes. The last waiter to return clears the deadline. Stop and finished
 * callbacks are copied out and called only after the lock is dropped.
 */
#include "core/base/session_end.h"

#include <algorithm>
#include <thread>

#include "core/base/clock.h"

std::uint64_t SessionEnd::add(Work work) {
    std::function<void()> stop_now;
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        id = next_id_++;
        // The round's stops were already sent, so work added during an end is asked to stop at
        // once, after the lock is released.
        if (deadline_) stop_now = work.stop;
        work_.emplace_back(id, std::move(work));
    }
    if (stop_now) stop_now();
    return id;
}

void SessionEnd::remove(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    // An unknown or already removed id erases nothing.
    std::erase_if(work_, [id](const auto& entry) { return entry.first == id; });
}

bool SessionEnd::end(const SessionEndTiming& timing) {
    std::vector<std::function<void()>> stops;
    std::uint64_t end_number = 0;
    std::chrono::nanoseconds deadline{};
    {
        std::lock_guard lock(mutex_);
        // A second WM_ENDSESSION during a round joins it: it shares the deadline already fixed and
        // sends no stops again.
        if (!deadline_) {
            deadline_ = timing.now() + session_end_limit;
            ++end_number_;
            for (const auto& [id, work] : work_)
                if (work.stop) stops.push_back(work.stop);
        }
        ++waiting_;
        end_number = end_number_;
        deadline = *deadline_;
    }
    // Outside the lock: a stop may end work that removes itself.
    for (const auto& stop : stops) stop();
    // With the deadline 4 s after the first handler, a handler joining at 3.995 s sleeps 5 ms,
    // then answers false unless the work has finished.
    const std::optional<bool> waited = wait_within([this] { return all_finished(); }, end_number, deadline, timing);
    {
        std::lock_guard lock(mutex_);
        // Once the last waiting handler returns, the session is no longer ending:
        // after a cancel on the shutdown screen, nothing more may come.
        if (--waiting_ == 0) deadline_.reset();
    }
    // Nothing means call_off ended this round; the answer is then whether the work is finished at
    // this moment.
    return waited.value_or(all_finished());
}

void SessionEnd::call_off() {
    std::lock_guard lock(mutex_);
    if (!deadline_) return;
    deadline_.reset();
    // Bumping the number, not only clearing the deadline, lets this round's waiters see the change
    // even if a new end begins before they look again.
    ++end_number_;
}

bool SessionEnd::wait_until(const std::function<bool()>& finished, const SessionEndTiming& timing) const {
    std::uint64_t end_number = 0;
    std::chrono::nanoseconds deadline{};
    {
        std::lock_guard lock(mutex_);
        if (!deadline_) return true;
        end_number = end_number_;
        deadline = *deadline_;
    }
    // A called-off end counts as finished, so the caller carries on as normal.
    return wait_within(finished, end_number, deadline, timing).value_or(true);
}

std::optional<bool> SessionEnd::wait_within(const std::function<bool()>& finished, std::uint64_t end_number,
                                            std::chrono::nanoseconds deadline, const SessionEndTiming& timing) const {
    for (;;) {
        if (finished()) return true;
        {
            std::lock_guard lock(mutex_);
            // The lock is taken on each pass, so a call_off is seen within one poll.
            if (end_number_ != end_number) return std::nullopt;
        }
        const std::chrono::nanoseconds now = timing.now();
        if (now >= deadline) return false;
        // With 3.2 ms left it sleeps 4 ms: the rest is rounded up to whole milliseconds, so the
        // next pass finds the deadline passed rather than spinning.
        timing.sleep(std::min(session_end_poll, std::chrono::ceil<std::chrono::milliseconds>(deadline - now)));
    }
}

bool SessionEnd::ending() const {
    std::lock_guard lock(mutex_);
    return deadline_.has_value();
}

bool SessionEnd::all_finished() const {
    std::vector<std::function<bool()>> checks;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the checks run without the lock; a check that called remove would
        // otherwise block on the non-recursive mutex.
        for (const auto& [id, work] : work_) checks.push_back(work.finished);
    }
    for (const auto& finished : checks)
        if (finished && !finished()) return false;
    return true;
}

SessionEndTiming steady_session_end_timing() {
    // Pairs monotonic_now with a blocking sleep of the calling thread.
    return {monotonic_now, [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }};
}

SessionEnd& process_session_end() {
    // Never destroyed: a window may still be told that the session ends while the
    // process's statics go.
    static SessionEnd* session_end = new SessionEnd;
    return *session_end;
}
