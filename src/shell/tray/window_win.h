#pragma once
// The hidden tray window, its notification icon and the error box (_win.cpp only).
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/base/error.h"
#include "shell/tray/icon_clicks.h"
#include "shell/tray/menu.h"
#include "workflow/overlay/opening_click.h"

// The notification icon's callback message.
inline constexpr UINT wm_tray_callback = WM_APP + 1;

// The tray window's state, owned by the tray run for as long as the loop runs.
struct TrayWindowState {
    // The command cell: written here, read and reset by the tray loop.
    std::uint8_t cell = std::uint8_t(TrayCommand::None);
    IconClickFilter clicks;
    // The icon click that stored Capture; none when the menu stored the command.
    std::optional<OpeningClick> capture_click;
};

// Window procedure of zandroval_tray. The window's user data is its state.
LRESULT CALLBACK tray_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Registers the class (an existing class is fine) and makes the hidden window
// with its state. An error carries the last error's code.
Result<HWND> create_tray_window(TrayWindowState* state);

// Notification icon calls; their results are ignored. The icon added is added
// again, with its tip and callback, whenever the shell announces a new taskbar
// ("TaskbarCreated", after Explorer restarts), until it is removed. The tip and the
// balloon follow what the process holds (held.h) when they are sent.
void add_tray_icon(HWND window, HICON icon);
// Sends the tip again (NIM_MODIFY), after what is held changed.
void update_tray_tip(HWND window);
void show_first_run_balloon(HWND window);
// A balloon titled "Zandroval" with a warning icon.
void show_notice_balloon(HWND window, std::u16string_view text);
void remove_tray_icon(HWND window);

// A modal error box with the caption "Zandroval"; returns when it is closed.
void show_error_box(std::string_view text);
