/*
 * Runs the tray's message loop. Each message from get_message first gets its hotkey work if it is
 * a hotkey, and is then dispatched. After that, the command the tray window may have written to
 * the cell during dispatch is read, reset and run. Every failure goes through report_tray_error. A
 * cancelled capture only prints "cancelled"; any other failure prints an error line and shows a
 * box. Hotkeys and commands word that box differently.
 */
#include "shell/tray/loop.h"

#include <fmt/format.h>

#include "shell/printscreen/printscreen.h"

std::string hotkey_failed_text(const Error& error) {
    if (error.is_later_step()) return one_line(error);
    return fmt::format("Capture failed: {:#}", error);
}

std::string tray_error_line(const Error& error) { return fmt::format("error: {:#}", error); }

void report_tray_error(const TrayServices& services, const Error& error, std::string_view box_text) {
    // A capture the user called off (Esc in a scrolling capture) is no failure.
    if (error.is_cancelled()) {
        services.print_line("cancelled");
        return;
    }
    services.print_line(tray_error_line(error));
    services.show_error_box(box_text);
}

namespace {

// Tray commands show the error text alone.
void report_command_result(const TrayServices& services, const Status& result) {
    if (!result) report_tray_error(services, result.error(), one_line(result.error()));
}

}  // namespace

void run_hotkey(const TrayServices& services, std::uint64_t id) {
    Status result;
    if (id == hotkey_active_window) result = services.capture_active_window();
    else if (id == hotkey_printscreen) result = services.capture_overlay();
    else return;
    if (!result) report_tray_error(services, result.error(), hotkey_failed_text(result.error()));
}

void run_tray_command(const TrayServices& services, std::uint8_t command) {
    // Byte values outside the enum, None among them, reach default and do nothing.
    switch (TrayCommand(command)) {
    case TrayCommand::Capture: report_command_result(services, services.capture_overlay_for_command()); break;
    case TrayCommand::CaptureActiveWindow:
        report_command_result(services, services.capture_last_active_window());
        break;
    case TrayCommand::OpenCapturesFolder: services.open_captures_folder(); break;
    case TrayCommand::OpenSettings: services.open_settings(); break;
    case TrayCommand::ToggleAutostart:
        // The new state is the opposite of what autostart_enabled reads now, so each choice flips
        // it.
        report_command_result(services, services.set_autostart(!services.autostart_enabled()));
        break;
    case TrayCommand::TogglePrintScreen:
        // The same reading as the menu's label: the item does what it said.
        if (!act_on_printscreen_choice(services.printscreen_held(), services.snipping_owns_printscreen(),
                                       services.take_over_printscreen, services.give_back_printscreen))
            report_tray_error(services, make_error(std::string(takeover_failed_text)), takeover_failed_text);
        break;
    case TrayCommand::Quit: services.quit(); break;
    default: break;
    }
}

void run_tray_loop(const TrayServices& services, std::uint8_t& cell) {
    while (std::optional<TrayMessage> message = services.get_message()) {
        if (message->message == wm_hotkey) run_hotkey(services, message->wparam);
        // A click stored during nested work above is acted on in this same pass.
        services.dispatch_message();
        // The cell is copied and reset before the command runs. A command written by nested
        // message handling inside that run therefore survives to the next pass instead of being
        // overwritten with None. A pass with no click reads None and does nothing.
        std::uint8_t command = cell;
        cell = std::uint8_t(TrayCommand::None);
        run_tray_command(services, command);
    }
}
