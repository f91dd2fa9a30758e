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

ProcessResult run_process(const std::wstring& exe, const std::vector<std::wstring>& args,
                          std::chrono::milliseconds timeout) {
    ProcessResult result;
    SECURITY_ATTRIBUTES inherit{.nLength = sizeof(SECURITY_ATTRIBUTES), .lpSecurityDescriptor = nullptr,
                                .bInheritHandle = TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
        result.exit_code = DWORD(-1);
        return result;
    }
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
    BOOL started = CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &info);
    CloseHandle(write_end);
    if (!started) {
        CloseHandle(read_end);
        result.exit_code = DWORD(-1);
        return result;
    }

    // Drain the pipe on a thread so a chatty child never blocks on a full pipe.
    std::thread reader([&] {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(read_end, buffer, sizeof(buffer), &got, nullptr) && got > 0)
            result.stderr_text.append(buffer, got);
    });
    if (WaitForSingleObject(info.hProcess, DWORD(timeout.count())) == WAIT_TIMEOUT) {
        result.timed_out = true;
        TerminateProcess(info.hProcess, 259);
        WaitForSingleObject(info.hProcess, INFINITE);
    }
    GetExitCodeProcess(info.hProcess, &result.exit_code);
    reader.join();
    CloseHandle(read_end);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return result;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }
