#include "platform/precise_sleep_win.h"

#include <windows.h>

#include <algorithm>

namespace {

// Not in the MinGW headers (Windows 10 1803 and later).
constexpr DWORD create_waitable_timer_high_resolution = 0x2;

class ThreadTimer {
public:
    ThreadTimer() {
        handle_ = CreateWaitableTimerExW(nullptr, nullptr, create_waitable_timer_high_resolution, TIMER_ALL_ACCESS);
        // Older systems and Wine refuse the flag: an ordinary timer still beats Sleep.
        if (handle_ == nullptr) handle_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    }
    ~ThreadTimer() {
        if (handle_ != nullptr) CloseHandle(handle_);
    }
    ThreadTimer(const ThreadTimer&) = delete;
    ThreadTimer& operator=(const ThreadTimer&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

void coarse_sleep(std::chrono::nanoseconds duration) {
    Sleep(DWORD(std::chrono::ceil<std::chrono::milliseconds>(duration).count()));
}

}  // namespace

void precise_sleep(std::chrono::nanoseconds duration) {
    thread_local ThreadTimer timer;
    if (timer.get() == nullptr) return coarse_sleep(duration);
    LARGE_INTEGER due;
    // Negative: relative to now, in 100 ns units.
    due.QuadPart = -std::max<LONGLONG>(1, duration.count() / 100);
    if (!SetWaitableTimer(timer.get(), &due, 0, nullptr, nullptr, FALSE)) return coarse_sleep(duration);
    WaitForSingleObject(timer.get(), INFINITE);
}
