#pragma once
// A test window made and run on a thread of its own, so that it keeps answering
// while the test blocks (for example on a child process).
#include <windows.h>

#include <atomic>
#include <functional>
#include <thread>

class WindowThread {
public:
    // Runs create (which registers, makes and shows the window; null when it
    // fails) on the new thread and waits for it; that thread's message loop then
    // runs until the window is gone.
    explicit WindowThread(const std::function<HWND()>& create);
    // Closes the window and waits for its thread, answering this thread's messages
    // meanwhile: the system may send it some (activation changes) while the window
    // goes, and would otherwise wait for a time-out.
    ~WindowThread();
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;

    HWND hwnd() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};
