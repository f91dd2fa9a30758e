#pragma once
// A process started by a test and left running: its standard error collected as it
// comes, waited for, and ended by its process id (_win tests only).
#include <windows.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class RunningProcess {
public:
    // Starts exe with args, standard output and error into one pipe; nullptr when
    // the process cannot be started.
    static std::unique_ptr<RunningProcess> start(const std::wstring& exe, const std::vector<std::wstring>& args);
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;
    // Ends the process by its id if it still runs.
    ~RunningProcess();

    DWORD pid() const { return pid_; }
    std::string output() const;
    // Polls the output until it contains text; false at the deadline.
    bool wait_for_output(const std::string& text, std::chrono::milliseconds timeout) const;
    // The exit code once the process has ended within timeout.
    std::optional<DWORD> wait_for_exit(std::chrono::milliseconds timeout) const;
    // TerminateProcess through a handle opened from the process id; waits for the end.
    void kill();

private:
    RunningProcess() = default;
    // Shared with the reader thread, which may outlive this object when a child
    // of the process still holds the pipe.
    struct Pipe {
        HANDLE read_end = nullptr;
        std::mutex mutex;
        std::string output;
        bool ended = false;
    };
    DWORD pid_ = 0;
    HANDLE process_ = nullptr;
    std::shared_ptr<Pipe> pipe_ = std::make_shared<Pipe>();
    bool reader_ended() const;
};

// Polls a condition every 50 ms until it holds or the timeout passes.
template <class Condition>
bool wait_until(Condition condition, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        Sleep(50);
    }
}
