// The program's entry point: runs zandroval::main and turns an error into the
// report form on standard error and exit code 1; with no standard error to read
// it, the error is shown in a message box as well.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "core/base/error.h"
#include "core/base/winapi.h"
#include "shell/main/main.h"
#include "shell/main/startup_box.h"
#include "workflow/flow/autocopy.h"

namespace {

// Started from Explorer, the Run key or a shortcut, or from cmd.exe without
// redirection, a windowed program has no standard error at all. With 2>file, 2>NUL
// or a pipe it has one.
bool has_standard_error() {
    HANDLE error_stream = GetStdHandle(STD_ERROR_HANDLE);
    return error_stream != nullptr && error_stream != INVALID_HANDLE_VALUE &&
           GetFileType(error_stream) != FILE_TYPE_UNKNOWN && _fileno(stderr) >= 0;
}

void show_startup_box(const Error& error) {
    const StartupBox box = startup_error_box(error);
    std::wstring text = wide_from_utf8(box.text);
    std::wstring caption = wide_from_utf8(startup_box_caption);
    const UINT icon = box.icon == StartupBoxIcon::information ? MB_ICONINFORMATION : MB_ICONERROR;
    // No owner: a process the user has just started may take the foreground.
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | icon | MB_SETFOREGROUND);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Diagnostic lines end in a bare line feed, as on every other stream. Without a
    // standard error the C runtime may end the process on _setmode of its
    // descriptor (the universal one does), so the mode is set only where a stream
    // exists.
    const bool error_stream = has_standard_error();
    if (error_stream) _setmode(_fileno(stderr), _O_BINARY);
    Status result = zandroval::main();
    if (!result) {
        std::string report = report_form(result.error());
        std::fwrite(report.data(), 1, report.size(), stderr);
        std::fflush(stderr);
        if (!error_stream) show_startup_box(result.error());
    }
    // An auto-copy worker may still be writing its file or the clipboard; ending the
    // process now would leave a truncated PNG. Wait a bounded time, on every exit.
    wait_for_auto_copy_workers(auto_copy_exit_wait);
    return result ? 0 : 1;
}
