// "--settings": the settings window on a message loop of its own. The window posts
// no quit message (closing it from the tray must not end the tray), so the loop ends
// when the window is gone.
#include <windows.h>

#include <span>
#include <string>

#include "core/base/error.h"
#include "shell/settings/settings.h"

Status run_settings_command(std::span<const std::string>) {
    open_settings();
    MSG message;
    while (settings_window_open()) {
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return {};
}
