#pragma once
// A one-shot gate that orders two threads in a test: open() once, wait() until it
// is open. Used instead of std::latch: MinGW's libstdc++ (GCC 12, no futex) checks
// the latch's count outside the lock its count_down never takes, so a wait can miss
// the wake-up and hang for good under load.
#include <condition_variable>
#include <mutex>

class Gate {
public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};
