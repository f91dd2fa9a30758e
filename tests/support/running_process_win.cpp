#include "support/running_process_win.h"

#include "support/process_win.h"

#include <thread>

std::unique_ptr<RunningProcess> RunningProcess::start(const std::wstring& exe,
                                                      const std::vector<std::wstring>& args) {
    SECURITY_ATTRIBUTES inherit{.nLength = sizeof(SECURITY_ATTRIBUTES), .lpSecurityDescriptor = nullptr,
                                .bInheritHandle = TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return nullptr;
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);

    std::wstring command_line = quote_argument(exe);
    for (const std::wstring& arg : args) command_line += L" " + quote_argument(arg);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    PROCESS_INFORMATION info{};
    BOOL started = CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                  &startup, &info);
    CloseHandle(write_end);
    if (!started) {
        CloseHandle(read_end);
        return nullptr;
    }
    CloseHandle(info.hThread);
    std::unique_ptr<RunningProcess> process(new RunningProcess);
    process->pid_ = info.dwProcessId;
    process->process_ = info.hProcess;
    process->pipe_->read_end = read_end;
    std::thread([pipe = process->pipe_] {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(pipe->read_end, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
            std::lock_guard lock(pipe->mutex);
            pipe->output.append(buffer, got);
        }
        CloseHandle(pipe->read_end);
        std::lock_guard lock(pipe->mutex);
        pipe->ended = true;
    }).detach();
    return process;
}

RunningProcess::~RunningProcess() {
    kill();
    CloseHandle(process_);
}

bool RunningProcess::reader_ended() const {
    std::lock_guard lock(pipe_->mutex);
    return pipe_->ended;
}

std::string RunningProcess::output() const {
    std::lock_guard lock(pipe_->mutex);
    return pipe_->output;
}

bool RunningProcess::wait_for_output(const std::string& text, std::chrono::milliseconds timeout) const {
    return wait_until([&] { return output().find(text) != std::string::npos; }, timeout);
}

std::optional<DWORD> RunningProcess::wait_for_exit(std::chrono::milliseconds timeout) const {
    if (WaitForSingleObject(process_, DWORD(timeout.count())) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    // Let the reader take what the process wrote last.
    wait_until([&] { return reader_ended(); }, std::chrono::milliseconds(500));
    return code;
}

void RunningProcess::kill() {
    if (WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) return;
    if (HANDLE by_id = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid_)) {
        TerminateProcess(by_id, 259);
        WaitForSingleObject(by_id, 5000);
        CloseHandle(by_id);
    }
}
