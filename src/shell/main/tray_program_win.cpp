#include "shell/main/tray_program_win.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <utility>

#include "core/appicon/appicon_win.h"
#include "core/base/diag.h"
#include "core/base/utf.h"
#include "core/base/winapi.h"
#include "core/base/winapi_handles.h"
#include "core/capture/d3d_device_win.h"
#include "core/config/config.h"
#include "core/config/config_file.h"
#include "core/output/shell_actions.h"
#include "shell/autostart/autostart.h"
#include "shell/main/keyboard_query_win.h"
#include "shell/main/startup.h"
#include "shell/printscreen/held.h"
#include "shell/printscreen/printscreen.h"
#include "shell/settings/settings.h"
#include "shell/tray/foreground_win.h"
#include "shell/tray/loop.h"
#include "shell/tray/window_win.h"
#include "workflow/flow/flow.h"

namespace {

// A damaged settings file is kept and said so once, before the first-run check:
// the defaults it is replaced by count as onboarded.
void notice_damaged_settings(HWND tray_window) {
    if (!keep_damaged_config()) return;
    write_stderr_line(damaged_config_notice);
    show_notice_balloon(tray_window, utf8_to_utf16_lossy(damaged_config_notice));
}

constexpr int active_window_hotkey_id = 1;

Status capture_foreground_window() {
    HWND foreground = GetForegroundWindow();
    HMONITOR monitor = MonitorFromWindow(foreground, MONITOR_DEFAULTTOPRIMARY);
    return run_capture_flow(CaptureSource{CaptureSource::Window{from_hwnd(foreground)}}, from_hmonitor(monitor),
                            std::nullopt);
}

TrayServices loop_services(HWND tray_window, TrayWindowState& state, MSG& current, const ActiveWindowTracker& tracker,
                           const ActiveWindowPort& port) {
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
        .capture_last_active_window =
            [&tracker, &port] { return capture_last_active_window(tracker, port, live_active_window_capture()); },
        .capture_overlay = [] { return snip_with_overlay(); },
        .capture_overlay_for_command =
            [&state] {
                std::optional<OpeningClick> click = std::exchange(state.capture_click, std::nullopt);
                return click ? snip_after_icon_click(*click) : snip_with_overlay();
            },
        .open_captures_folder = [] { open_folder(save_folder(load_config())); },
        .open_settings = [] { open_settings(); },
        .autostart_enabled = [] { return autostart_enabled(); },
        .set_autostart = [](bool on) { return set_autostart(on); },
        .printscreen_held = [] { return held_hotkeys().printscreen; },
        .snipping_owns_printscreen = snipping_owns_printscreen,
        .take_over_printscreen = [] { return take_over_printscreen(); },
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

struct HandleOwner {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedMutex = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleOwner>;

// One tray per session: the name lives as long as a tray run holds it open.
constexpr wchar_t instance_name[] = L"Local\\Zandroval.Tray";

InstanceClaim claim_tray_instance(OwnedMutex& held) {
    SetLastError(ERROR_SUCCESS);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, instance_name);
    const DWORD error = GetLastError();
    if (mutex != nullptr && error != ERROR_ALREADY_EXISTS) {
        held.reset(mutex);
        return InstanceClaim::held;
    }
    if (mutex != nullptr) {
        CloseHandle(mutex);
        return InstanceClaim::taken;
    }
    // An elevated first tray's name cannot be opened from an ordinary one.
    return error == ERROR_ACCESS_DENIED ? InstanceClaim::taken : InstanceClaim::unavailable;
}

// What a tray run published of its hotkeys is its own: when the run ends (a tray
// in the same process starts anew in the tests), nothing is held and nobody
// listens any longer.
struct HeldHotkeysOfThisRun {
    bool published = false;
    ~HeldHotkeysOfThisRun() {
        if (!published) return;
        listen_to_held_hotkeys({});
        publish_held_hotkeys({});
    }
};

}  // namespace

Status run_tray() { return run_tray(system_keyboard_query()); }

Status run_tray(KeyboardQuery keyboard) {
    // The window's state, the command cell among it, lives for the whole tray
    // run; the window reaches it through its user data.
    auto state = std::make_unique<TrayWindowState>();
    HWND tray_window = nullptr;
    std::unique_ptr<std::remove_pointer_t<HICON>, IconOwner> icon;
    // Released when this run returns: a later tray in the same process claims anew.
    OwnedMutex instance;
    MSG current{};
    HeldHotkeysOfThisRun held;

    TrayStartupServices services{
        .claim_instance = [&] { return claim_tray_instance(instance); },
        .warm_up = [] { (void)thread_d3d_device(); },
        .keyboard = std::move(keyboard),
        .register_active_window_hotkey = []() -> Status {
            // MOD_NOREPEAT: keys held a moment too long would otherwise fire again
            // with the keyboard's auto-repeat, and the picker takes any hotkey as
            // "capture again".
            if (!RegisterHotKey(nullptr, active_window_hotkey_id, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, 'S'))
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
        .publish_held =
            [&](const HeldHotkeys& hotkeys) {
                held.published = true;
                publish_held_hotkeys(hotkeys);
            },
        .create_tray_window = [&]() -> Status {
            Result<HWND> window = create_tray_window(state.get());
            if (!window) return fail(std::move(window).error());
            tray_window = *window;
            return {};
        },
        .add_icon =
            [&] {
                icon.reset(draw_app_icon());
                add_tray_icon(tray_window, icon.get());
                // A takeover or a give-back from the menu or the settings window
                // changes what the tip says.
                listen_to_held_hotkeys([window = tray_window](const HeldHotkeys&) { update_tray_tip(window); });
            },
        .print_line = write_stderr_line,
        .onboarded =
            [&] {
                notice_damaged_settings(tray_window);
                return load_config().onboarded;
            },
        .show_balloon = [&] { show_first_run_balloon(tray_window); },
        .mark_onboarded = [] { update_config([](Config& config) { config.onboarded = true; }); },
        .run_loop =
            [&] {
                ActiveWindowTracker tracker;
                const ActiveWindowPort port = live_active_window_port();
                ForegroundFollower follower(tracker, port);
                run_tray_loop(loop_services(tray_window, *state, current, tracker, port), state->cell);
            },
    };
    return run_tray_program(services);
}
