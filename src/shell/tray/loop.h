#pragma once
// The tray loop: the program's only long-lived loop. Portable; the Windows side
// supplies the message queue and the actions as a services record.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/error.h"
#include "shell/tray/menu.h"

inline constexpr std::uint32_t wm_hotkey = 0x312;
inline constexpr std::uint64_t hotkey_active_window = 1;  // Ctrl+Alt+S
inline constexpr std::uint64_t hotkey_printscreen = 2;    // PrtScn

// What the loop needs of one queued message.
struct TrayMessage {
    std::uint32_t message = 0;
    std::uint64_t wparam = 0;
};

struct TrayServices {
    // The next message; none once the quit message arrives.
    std::function<std::optional<TrayMessage>()> get_message;
    // Dispatches the message get_message returned last.
    std::function<void()> dispatch_message;

    // Hotkey 1: run_capture_flow on the foreground window and its monitor.
    std::function<Status()> capture_active_window;
    // The menu's "Capture active window": the last qualifying window that was in
    // front (active_window.h), since the menu itself has moved the foreground.
    std::function<Status()> capture_last_active_window;
    // Hotkey 2: snip_with_overlay.
    std::function<Status()> capture_overlay;
    // The Capture command: the same, told of the icon click that asked for it
    // (none when it came from the menu).
    std::function<Status()> capture_overlay_for_command;
    // Loads the settings and opens the captures folder; reports nothing.
    std::function<void()> open_captures_folder;
    // Opens the settings window (or brings it forward); returns at once.
    std::function<void()> open_settings;
    std::function<bool()> autostart_enabled;
    std::function<Status(bool)> set_autostart;
    // Whether this process holds PrtScn now (held.h), read before the registry.
    std::function<bool()> printscreen_held;
    std::function<bool()> snipping_owns_printscreen;
    // true when the key is held at the end.
    std::function<bool()> take_over_printscreen;
    std::function<void()> give_back_printscreen;
    // Removes the notification icon and posts the quit message.
    std::function<void()> quit;

    // One line on standard error (without its line feed).
    std::function<void(std::string_view)> print_line;
    // The modal error box.
    std::function<void(std::string_view)> show_error_box;
};

// The box text of a failed hotkey's work: "Capture failed: {:#}" for a failure
// of the capture itself, "{:#}" alone for a step after it (a save, a text copy,
// a recording), which names itself.
std::string hotkey_failed_text(const Error& error);
// The standard-error line of any tray failure, "error: {:#}".
std::string tray_error_line(const Error& error);

// Prints the error line, then shows box_text in the error box; the loop goes on.
void report_tray_error(const TrayServices& services, const Error& error, std::string_view box_text);

// Runs one hotkey's work (identifiers other than 1 and 2 do nothing).
void run_hotkey(const TrayServices& services, std::uint64_t id);
// Acts on one value read from the command cell.
void run_tray_command(const TrayServices& services, std::uint8_t command);

// Until the quit message: per message the hotkey work, then dispatch, then the
// cell is read, reset to None and acted on.
void run_tray_loop(const TrayServices& services, std::uint8_t& cell);
