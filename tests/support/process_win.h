#pragma once
// Test helpers for the Windows suites: start a program, collect its output and
// exit code; find the build's zandroval.exe.
#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct ProcessResult {
    DWORD exit_code = 0;
    std::string stderr_text;
    bool timed_out = false;
};

// A Unix path of the build tree as Wine's Z: drive sees it.
std::wstring wine_path(const char* unix_path);
std::wstring zandroval_exe();

// Quotes one argument by the platform's command-line rules.
std::wstring quote_argument(const std::wstring& arg);

// Runs exe with args, waits at most timeout, returns exit code and standard error.
// A process still running at the timeout is terminated.
ProcessResult run_process(const std::wstring& exe, const std::vector<std::wstring>& args,
                          std::chrono::milliseconds timeout = std::chrono::seconds(60));

// The first line of a text (without its line feed).
std::string first_line(const std::string& text);
