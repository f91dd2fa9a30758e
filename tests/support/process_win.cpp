#include "support/process_win.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    SECURITY_ATTRIBUTES inherit{
        .nLength = sizeof(SECURITY_ATTRIBUTES), .lpSecurityDescriptor = nullptr, .bInheritHandle = TRUE};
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
    // standard output when separate; without a standard error, pipes[0] carries
    // standard output alone.
    std::vector<Pipe> pipes;
    while (pipes.size() < (output == Output::separate ? 2u : 1u)) {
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
    startup.hStdError = output == Output::without_error ? nullptr : pipes.front().write_end;
    PROCESS_INFORMATION info{};
    const BOOL started =
        CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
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
    start_reader(pipes[0].read_end,
                 output == Output::without_error ? ProcessOutput::Stream::output : ProcessOutput::Stream::error,
                 collected);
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

namespace {

std::wstring widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::string file_text(const std::wstring& path) {
    std::ifstream in{std::filesystem::path(path), std::ios::binary};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The shell's script. $1 is standard error's file, $2 standard output's ("-": into
// standard error's), $3 the exit code's, $4 the seconds allowed; the program and its
// arguments follow. The code is written under another name and renamed, so a reader
// never sees half of it.
const wchar_t unix_program_script[] =
    L"e=$1 o=$2 r=$3 s=$4; shift 4; exec 2>\"$e\"; if [ \"$o\" = - ]; then exec >&2; else exec >\"$o\"; fi; "
    L"timeout -k 2 \"$s\" \"$@\"; echo $? >\"$r.tmp\"; mv \"$r.tmp\" \"$r\"";

}  // namespace

ProcessResult run_unix_program(const std::string& program, const std::vector<std::wstring>& args,
                               std::chrono::milliseconds timeout, Output output) {
    static std::atomic<int> runs{0};
    const std::string stem =
        "/tmp/zandroval-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++runs);
    const std::string error_file = stem + ".err", output_file = stem + ".out", code_file = stem + ".code";
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(timeout).count();
    std::vector<std::wstring> shell_args = {L"-c",
                                            unix_program_script,
                                            L"sh",
                                            widened(error_file),
                                            output == Output::merged ? L"-" : widened(output_file),
                                            widened(code_file),
                                            std::to_wstring(seconds),
                                            widened(program)};
    shell_args.insert(shell_args.end(), args.begin(), args.end());
    // Files of an earlier run that ended under the same process id are not this run's.
    auto remove_files = [&] {
        for (const std::string& file : {error_file, output_file, code_file})
            DeleteFileW(wine_path(file.c_str()).c_str());
    };
    remove_files();

    ProcessResult result;
    const ProcessResult shell = run_process(wine_path("/usr/bin/sh"), shell_args, timeout, Output::merged);
    if (shell.exit_code != 0) {
        result.exit_code = DWORD(-1);
        result.stderr_text = shell.stderr_text;
        return result;
    }
    // timeout(1) stops the program at the time allowed and kills it 2 s later; the
    // rest is the shell's own start and end.
    const std::wstring code_path = wine_path(code_file.c_str());
    const auto deadline = std::chrono::steady_clock::now() + timeout + std::chrono::seconds(10);
    bool reported = false;
    while (!(reported = GetFileAttributesW(code_path.c_str()) != INVALID_FILE_ATTRIBUTES) &&
           std::chrono::steady_clock::now() < deadline)
        Sleep(5);
    result.exit_code = DWORD(-1);
    if (reported) {
        const std::string code = file_text(code_path);
        result.exit_code = DWORD(std::strtoul(code.c_str(), nullptr, 10));
        // timeout(1)'s own codes for a program it stopped or killed.
        result.timed_out = result.exit_code == 124 || result.exit_code == 137;
    } else {
        result.timed_out = true;
    }
    result.stderr_text = file_text(wine_path(error_file.c_str()));
    if (output == Output::separate) result.stdout_text = file_text(wine_path(output_file.c_str()));
    remove_files();
    return result;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }
