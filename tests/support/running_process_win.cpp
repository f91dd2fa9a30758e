/*
 * Wraps the LaunchedProcess from launch_process: start gives nullptr when launching fails, the
 * output accessors read the shared ProcessOutput that the reader threads fill, and the destructor
 * ends a process that is still running before it closes the handle.
 */
#include "support/running_process_win.h"

std::unique_ptr<RunningProcess> RunningProcess::start(const std::wstring& exe, const std::vector<std::wstring>& args,
                                                      Output output) {
    std::optional<LaunchedProcess> launched = launch_process(exe, args, output);
    if (!launched) return nullptr;
    return std::unique_ptr<RunningProcess>(new RunningProcess(std::move(*launched)));
}

RunningProcess::~RunningProcess() {
    kill();
    if (launched_.process != nullptr) CloseHandle(launched_.process);
}

std::string RunningProcess::output() const { return launched_.output->error_text(); }

std::string RunningProcess::standard_output() const { return launched_.output->output_text(); }

bool RunningProcess::wait_for_output(const std::string& text, std::chrono::milliseconds timeout) const {
    return wait_until([&] { return output().find(text) != std::string::npos; }, timeout);
}

std::optional<DWORD> RunningProcess::wait_for_exit(std::chrono::milliseconds timeout) const {
    // A timeout or a failed wait gives nullopt, and no exit code is read.
    if (WaitForSingleObject(launched_.process, DWORD(timeout.count())) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(launched_.process, &code);
    // Let the readers take what the process wrote last.
    launched_.output->wait_closed(std::chrono::milliseconds(500));
    return code;
}

void RunningProcess::kill() {
    // Nothing to do for a Unix program under Wine (null handle) or for a process that has already
    // exited.
    if (launched_.process == nullptr || WaitForSingleObject(launched_.process, 0) == WAIT_OBJECT_0) return;
    // Opens a new handle by pid with the terminate and wait rights, then waits at most 5 s for the
    // end.
    if (HANDLE by_id = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, launched_.pid)) {
        TerminateProcess(by_id, 259);
        WaitForSingleObject(by_id, 5000);
        CloseHandle(by_id);
    }
}
