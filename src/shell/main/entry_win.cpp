// The program's entry point: runs zandroval::main and turns an error into the
// report form on standard error and exit code 1.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "core/base/error.h"
#include "shell/main/main.h"
#include "workflow/flow/autocopy.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Diagnostic lines end in a bare line feed, as on every other stream. Started
    // from the Run key or a shortcut the process has no standard error at all; the
    // C runtime may then end the process on _setmode of its descriptor (the
    // universal one does), so the mode is set only where a stream exists.
    HANDLE error_stream = GetStdHandle(STD_ERROR_HANDLE);
    if (error_stream != nullptr && error_stream != INVALID_HANDLE_VALUE &&
        GetFileType(error_stream) != FILE_TYPE_UNKNOWN && _fileno(stderr) >= 0)
        _setmode(_fileno(stderr), _O_BINARY);
    Status result = zandroval::main();
    if (!result) {
        std::string report = report_form(result.error());
        std::fwrite(report.data(), 1, report.size(), stderr);
        std::fflush(stderr);
    }
    // An auto-copy worker may still be writing its file or the clipboard; ending the
    // process now would leave a truncated PNG. Wait a bounded time, on every exit.
    wait_for_auto_copy_workers(auto_copy_exit_wait);
    return result ? 0 : 1;
}
