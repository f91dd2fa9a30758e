#include "shell/main/tray_program_win.h"

#include <windows.h>

#include <memory>
#include <optional>

#include "core/appicon/appicon_win.h"
#include "core/base/diag.h"
#include "core/base/winapi.h"
#include "core/base/winapi_handles.h"
#include "core/capture/d3d_device_win.h"
#include "core/config/config.h"
#include "core/output/shell_actions.h"
#include "shell/autostart/autostart.h"
#include "shell/main/keyboard_query_win.h"
#include "shell/main/startup.h"
#include "shell/printscreen/printscreen.h"
#include "shell/settings/settings.h"
#include "shell/tray/loop.h"
#include "shell/tray/window_win.h"
#include "workflow/flow/flow.h"

namespace {

constexpr int active_window_hotkey_id = 1;

Status capture_foreground_window() {
    HWND foreground = GetForegroundWindow();
    HMONITOR monitor = MonitorFromWindow(foreground, MONITOR_DEFAULTTOPRIMARY);
    return run_capture_flow(CaptureSource{CaptureSource::Window{from_hwnd(foreground)}}, from_hmonitor(monitor),
                            std::nullopt);
}

TrayServices loop_services(HWND tray_window, MSG& current) {
    return {
        .get_message = [&current]() -> std::optional<TrayMessage> {
            current = MSG{};
            // -1 (an invalid call) counts as a message like any other result but 0.
            if (GetMessageW(&current, nullptr, 0, 0) == 0) return std::nullopt;
            return TrayMessage{current.message, current.wParam};
        },
        // No TranslateMessage: windows on this loop get key-downs, no characters.
        .dispatch_message = [&current] { DispatchMessageW(&current); },
        .capture_active_window = capture_foreground_window,
        .capture_overlay = snip_with_overlay,
        .open_captures_folder = [] { open_folder(save_folder(load_config())); },
        .open_settings = [] { open_settings(); },
        .autostart_enabled = [] { return autostart_enabled(); },
        .set_autostart = [](bool on) { return set_autostart(on); },
        .snipping_owns_printscreen = snipping_owns_printscreen,
        .take_over_printscreen = [] { take_over_printscreen(); },
        .give_back_printscreen = [] { give_back_printscreen(); },
        .quit =
            [tray_window] {
                remove_tray_icon(tray_window);
                PostQuitMessage(0);
            },
        .print_line = write_stderr_line,
        .show_error_box = show_error_box,
    };
}

struct IconOwner {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};

}  // namespace

Status run_tray() { return run_tray(system_keyboard_query()); }

Status run_tray(KeyboardQuery keyboard) {
    // The command cell lives for the whole tray run; the window reaches it
    // through its user data.
    auto cell = std::make_unique<std::uint8_t>(std::uint8_t(TrayCommand::None));
    HWND tray_window = nullptr;
    std::unique_ptr<std::remove_pointer_t<HICON>, IconOwner> icon;
    MSG current{};

    TrayStartupServices services{
        .warm_up = [] { (void)thread_d3d_device(); },
        .keyboard = std::move(keyboard),
        .tray_window_exists = [] { return FindWindowW(L"zandroval_tray", nullptr) != nullptr; },
        .register_active_window_hotkey = []() -> Status {
            if (!RegisterHotKey(nullptr, active_window_hotkey_id, MOD_CONTROL | MOD_ALT, 'S'))
                return fail(last_error_as_hresult());
            return {};
        },
        .register_printscreen_hotkey = register_printscreen_hotkey,
        .snipping_owns_printscreen = snipping_owns_printscreen,
        .ask_takeover =
            [] {
                std::wstring text = wide_from_utf8(takeover_question);
                std::wstring caption = wide_from_utf8(takeover_caption);
                return MessageBoxW(nullptr, text.c_str(), caption.c_str(),
                                   MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND | MB_TOPMOST) == IDYES;
            },
        .set_snipping_printscreen = set_snipping_printscreen,
        .sleep = [](std::chrono::milliseconds pause) { Sleep(DWORD(pause.count())); },
        .create_tray_window = [&]() -> Status {
            Result<HWND> window = create_tray_window(cell.get());
            if (!window) return fail(std::move(window).error());
            tray_window = *window;
            return {};
        },
        .add_icon =
            [&] {
                icon.reset(draw_app_icon());
                add_tray_icon(tray_window, icon.get());
            },
        .print_line = write_stderr_line,
        .onboarded = [] { return load_config().onboarded; },
        .show_balloon = [&] { show_first_run_balloon(tray_window); },
        .mark_onboarded = [] { update_config([](Config& config) { config.onboarded = true; }); },
        .run_loop = [&] { run_tray_loop(loop_services(tray_window, current), *cell); },
    };
    return run_tray_program(services);
}
