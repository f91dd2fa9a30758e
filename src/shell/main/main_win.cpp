#include "shell/main/main.h"

#include "core/base/winapi.h"

#include <shellapi.h>

#include <string>
#include <vector>

#include "core/base/dpi_win.h"
#include "shell/main/commands.h"
#include "shell/main/tray_program_win.h"

namespace {

// Process set-up shared by the tray and the developer commands. Every step is
// best effort: a missing export or a failure changes nothing else.
void prepare_process() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The manifest has made the process per-monitor aware before this runs, so the
    // call is normally refused; it still counts where the manifest was not read.
    set_process_dpi_awareness();
    // uxtheme's unnamed export 135 sets the process's preferred app mode; 1 allows
    // dark context menus. From the system folder only: never a uxtheme.dll beside the
    // program or in the current folder.
    if (HMODULE uxtheme = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        using SetPreferredAppMode = int(WINAPI*)(int);
        auto proc = GetProcAddress(uxtheme, MAKEINTRESOURCEA(135));
        if (proc != nullptr) reinterpret_cast<SetPreferredAppMode>(reinterpret_cast<void*>(proc))(1);
    }
}

std::vector<std::string> command_line_arguments() {
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (argv == nullptr) return args;
    for (int i = 1; i < count; ++i) args.push_back(utf8_from_wide_lossy(argv[i]));
    LocalFree(argv);
    return args;
}

}  // namespace

namespace zandroval {

Status main() {
    prepare_process();
    std::vector<std::string> args = command_line_arguments();
    if (!args.empty()) return run_developer_command(args);
    return run_tray();
}

}  // namespace zandroval
