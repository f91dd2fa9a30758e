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
        if (deadline_) stop_now = work.stop;
        work_.emplace_back(id, std::move(work));
    }
    if (stop_now) stop_now();
    return id;
}

void SessionEnd::remove(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    std::erase_if(work_, [id](const auto& entry) { return entry.first == id; });
}

bool SessionEnd::end(const SessionEndTiming& timing) {
    std::vector<std::function<void()>> stops;
    {
        std::lock_guard lock(mutex_);
        if (!deadline_) {
            deadline_ = timing.now() + session_end_limit;
            for (const auto& [id, work] : work_)
                if (work.stop) stops.push_back(work.stop);
        }
    }
    // Outside the lock: a stop may end work that removes itself.
    for (const auto& stop : stops) stop();
    return wait_until([this] { return all_finished(); }, timing);
}

bool SessionEnd::wait_until(const std::function<bool()>& finished, const SessionEndTiming& timing) const {
    std::optional<std::chrono::nanoseconds> deadline;
    {
        std::lock_guard lock(mutex_);
        deadline = deadline_;
    }
    if (!deadline) return true;
    for (;;) {
        if (finished()) return true;
        const std::chrono::nanoseconds now = timing.now();
        if (now >= *deadline) return false;
        timing.sleep(std::min(session_end_poll, std::chrono::ceil<std::chrono::milliseconds>(*deadline - now)));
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
        for (const auto& [id, work] : work_) checks.push_back(work.finished);
    }
    for (const auto& finished : checks)
        if (finished && !finished()) return false;
    return true;
}

SessionEndTiming steady_session_end_timing() {
    return {monotonic_now, [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }};
}

SessionEnd& process_session_end() {
    // Never destroyed: a window may still be told that the session ends while the
    // process's statics go.
    static SessionEnd* session_end = new SessionEnd;
    return *session_end;
}
