#include "support/process_win.h"

#include <thread>

std::wstring wine_path(const char* unix_path) {
    std::wstring out = L"Z:";
    for (const char* p = unix_path; *p; ++p) out += (*p == '/') ? L'\\' : wchar_t(*p);
    return out;
}

std::wstring zandroval_exe() { return wine_path(ZANDROVAL_EXE_PATH); }

std::wstring quote_argument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
        else out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

std::string ProcessOutput::error_text() const {
    std::lock_guard lock(mutex_);
    return error_;
}

std::string ProcessOutput::output_text() const {
    std::lock_guard lock(mutex_);
    return output_;
}

bool ProcessOutput::wait_closed(std::optional<std::chrono::milliseconds> timeout) const {
    std::unique_lock lock(mutex_);
    auto closed = [this] { return open_pipes_ == 0; };
    if (!timeout) {
        closed_.wait(lock, closed);
        return true;
    }
    return closed_.wait_for(lock, *timeout, closed);
}

void ProcessOutput::append(Stream stream, const char* bytes, std::size_t size) {
    std::lock_guard lock(mutex_);
    (stream == Stream::error ? error_ : output_).append(bytes, size);
}

void ProcessOutput::close_pipe() {
    {
        std::lock_guard lock(mutex_);
        --open_pipes_;
    }
    closed_.notify_all();
}

namespace {

// A pipe whose write end the child inherits; the read end stays ours.
struct Pipe {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
};

bool make_pipe(Pipe& pipe) {
    SECURITY_ATTRIBUTES inherit{.nLength = sizeof(SECURITY_ATTRIBUTES), .lpSecurityDescriptor = nullptr,
                                .bInheritHandle = TRUE};
    if (!CreatePipe(&pipe.read_end, &pipe.write_end, &inherit, 0)) return false;
    SetHandleInformation(pipe.read_end, HANDLE_FLAG_INHERIT, 0);
    return true;
}

void close_ends(const std::vector<Pipe>& pipes, HANDLE Pipe::*end) {
    for (const Pipe& pipe : pipes) CloseHandle(pipe.*end);
}

// Drains one pipe into output until every writer has closed it; detached, so a
// child of the process that keeps the pipe open holds up nobody but this thread.
void start_reader(HANDLE read_end, ProcessOutput::Stream stream, std::shared_ptr<ProcessOutput> output) {
    std::thread([read_end, stream, output = std::move(output)] {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(read_end, buffer, sizeof(buffer), &got, nullptr) && got > 0)
            output->append(stream, buffer, got);
        CloseHandle(read_end);
        output->close_pipe();
    }).detach();
}

}  // namespace

std::optional<LaunchedProcess> launch_process(const std::wstring& exe, const std::vector<std::wstring>& args,
                                              Output output) {
    // pipes[0] carries standard error (and standard output when merged), pipes[1]
    // standard output when separate.
    std::vector<Pipe> pipes;
    while (pipes.size() < (output == Output::merged ? 1u : 2u)) {
        Pipe pipe;
        if (!make_pipe(pipe)) {
            close_ends(pipes, &Pipe::read_end);
            close_ends(pipes, &Pipe::write_end);
            return std::nullopt;
        }
        pipes.push_back(pipe);
    }

    std::wstring command_line = quote_argument(exe);
    for (const std::wstring& arg : args) command_line += L" " + quote_argument(arg);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = pipes.back().write_end;
    startup.hStdError = pipes.front().write_end;
    PROCESS_INFORMATION info{};
    const BOOL started = CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &info);
    // The child holds its own copies: the pipes close when it and its children end.
    close_ends(pipes, &Pipe::write_end);
    if (!started) {
        close_ends(pipes, &Pipe::read_end);
        return std::nullopt;
    }
    // Wine starts a Unix program (xdotool, import) outside its own processes: the
    // call succeeds without a process handle, and the rest of info is whatever was
    // on the stack, so neither the thread handle nor the id is ours to use.
    const bool has_process = info.hProcess != nullptr;
    if (has_process) CloseHandle(info.hThread);

    auto collected = std::make_shared<ProcessOutput>(int(pipes.size()));
    start_reader(pipes[0].read_end, ProcessOutput::Stream::error, collected);
    if (pipes.size() == 2) start_reader(pipes[1].read_end, ProcessOutput::Stream::output, collected);
    return LaunchedProcess{
        .process = info.hProcess, .pid = has_process ? info.dwProcessId : 0, .output = std::move(collected)};
}

ProcessResult run_process(const std::wstring& exe, const std::vector<std::wstring>& args,
                          std::chrono::milliseconds timeout, Output output) {
    ProcessResult result;
    std::optional<LaunchedProcess> launched = launch_process(exe, args, output);
    if (!launched) {
        result.exit_code = DWORD(-1);
        return result;
    }
    if (launched->process != nullptr) {
        if (WaitForSingleObject(launched->process, DWORD(timeout.count())) == WAIT_TIMEOUT) {
            result.timed_out = true;
            TerminateProcess(launched->process, 259);
            WaitForSingleObject(launched->process, INFINITE);
        }
        GetExitCodeProcess(launched->process, &result.exit_code);
        CloseHandle(launched->process);
    }
    launched->output->wait_closed();
    result.stderr_text = launched->output->error_text();
    result.stdout_text = launched->output->output_text();
    return result;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }
