/*
 * Runs a window's creation and message loop on a thread of its own: the constructor returns only
 * once create has given its handle, and the destructor posts WM_CLOSE, then pumps this thread's
 * messages until that thread has ended.
 */
#include "support/window_thread_win.h"

#include <condition_variable>
#include <mutex>

WindowThread::WindowThread(const std::function<HWND()>& create) {
    std::mutex mutex;
    std::condition_variable ready;
    bool created = false;
    thread_ = std::thread([&] {
        HWND hwnd = create();
        {
            std::lock_guard lock(mutex);
            hwnd_ = hwnd;
            created = true;
        }
        ready.notify_one();
        if (hwnd == nullptr) {
            finished_ = true;
            return;
        }
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        finished_ = true;
    });
    std::unique_lock lock(mutex);
    ready.wait(lock, [&] { return created; });
}

WindowThread::~WindowThread() {
    if (hwnd_ != nullptr) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    while (!finished_) {
        // Sleeps until input arrives or 10 ms pass, so finished_ is checked again even when no
        // message comes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    thread_.join();
}
