#pragma once
// A process started by a test and left running: its output collected as it comes,
// waited for, and ended by its process id (_win tests only).
#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/process_win.h"

class RunningProcess {
public:
    // Starts exe with args (standard output into standard error's pipe unless
    // separate); nullptr when the process cannot be started.
    static std::unique_ptr<RunningProcess> start(const std::wstring& exe, const std::vector<std::wstring>& args,
                                                 Output output = Output::merged);
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;
    // Ends the process by its id if it still runs.
    ~RunningProcess();

    DWORD pid() const { return launched_.pid; }
    // Standard error so far; with Output::merged, standard output too.
    std::string output() const;
    // Standard output so far, with Output::separate.
    std::string standard_output() const;
    // Polls output() until it contains text; false at the deadline.
    bool wait_for_output(const std::string& text, std::chrono::milliseconds timeout) const;
    // The exit code once the process has ended within timeout.
    std::optional<DWORD> wait_for_exit(std::chrono::milliseconds timeout) const;
    // TerminateProcess through a handle opened from the process id; waits for the end.
    void kill();

private:
    explicit RunningProcess(LaunchedProcess launched) : launched_(std::move(launched)) {}
    LaunchedProcess launched_;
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
