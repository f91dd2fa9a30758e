#pragma once
// Test helpers for the Windows suites: start a program and collect its output and
// exit code, waiting for it (run_process, run_unix_program) or leaving it running
// (RunningProcess, running_process_win.h), all through launch_process; find the
// build's zandroval.exe.
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Where a started program's standard output goes.
enum class Output {
    merged,    // into standard error's pipe, the two interleaved as written
    separate,  // into a pipe of its own, collected apart
    // Into a pipe of its own, with no standard error at all: STARTF_USESTDHANDLES
    // with hStdError NULL, what a program started from Explorer, a shortcut or the
    // Run key has. (A shell's 2>&- is no substitute: the next file opened reuses the
    // closed descriptor.)
    without_error,
};

struct ProcessResult {
    DWORD exit_code = 0;
    // Standard error; with Output::merged, standard output too.
    std::string stderr_text;
    // Standard output, with Output::separate or Output::without_error.
    std::string stdout_text;
    bool timed_out = false;
};

// A Unix path of the build tree as Wine's Z: drive sees it.
std::wstring wine_path(const char* unix_path);
std::wstring zandroval_exe();

// Quotes one argument by the platform's command-line rules.
std::wstring quote_argument(const std::wstring& arg);

// What a started process writes, as far as it has come. Its reader threads share
// it, so it outlives the process's owner while a child of the process still holds
// a pipe.
class ProcessOutput {
public:
    enum class Stream { error, output };

    explicit ProcessOutput(int pipes) : open_pipes_(pipes) {}
    // Standard error (with Output::merged, standard output too) so far.
    std::string error_text() const;
    // Standard output so far, with Output::separate or Output::without_error.
    std::string output_text() const;
    // Waits until every pipe is closed (the process and whatever inherited its
    // pipes have let go), at most timeout when one is given; false at the timeout.
    bool wait_closed(std::optional<std::chrono::milliseconds> timeout = std::nullopt) const;

    // Used by the reader threads.
    void append(Stream stream, const char* bytes, std::size_t size);
    void close_pipe();

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable closed_;
    std::string error_;
    std::string output_;
    int open_pipes_;
};

struct LaunchedProcess {
    // The caller closes the handle. Null, and the id 0, for a Unix program under
    // Wine, which runs on its own: nothing to wait for, and its output does not
    // reach the pipes.
    HANDLE process = nullptr;
    DWORD pid = 0;
    std::shared_ptr<ProcessOutput> output;
};

// Starts exe with args, its standard input the test's own and its output into
// pipes that threads of their own drain as it comes, so a chatty program never
// blocks on a full pipe; nothing when the pipes or the process cannot be made.
std::optional<LaunchedProcess> launch_process(const std::wstring& exe, const std::vector<std::wstring>& args,
                                              Output output);

// Runs exe with args, waits at most timeout, returns its exit code and output once
// its pipes are closed. A process still running at the timeout is terminated. The
// exit code is DWORD(-1) when it cannot be started, and 0 for a Unix program under
// Wine, which is not waited for (run_unix_program waits for one).
ProcessResult run_process(const std::wstring& exe, const std::vector<std::wstring>& args,
                          std::chrono::milliseconds timeout = std::chrono::seconds(60), Output output = Output::merged);

// Runs a program of the Linux machine under the tests (xdotool, import; DISPLAY is
// inherited) and waits for it, at most timeout. Wine starts such a program outside
// its own processes and gives back no handle to wait on, and the program's output
// never reaches the pipes; so a shell started through launch_process runs it under
// timeout(1) and leaves its output and exit code in files under /tmp, which this
// polls for. timed_out is set when the program was stopped at the timeout; the exit
// code is DWORD(-1) when the shell could not be started or never reported.
ProcessResult run_unix_program(const std::string& program, const std::vector<std::wstring>& args,
                               std::chrono::milliseconds timeout = std::chrono::seconds(20),
                               Output output = Output::merged);

// The first line of a text (without its line feed).
std::string first_line(const std::string& text);
