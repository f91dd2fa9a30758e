#include "shell/tray/menu.h"

#include <algorithm>

std::vector<TrayMenuItem> tray_menu_items(bool autostart_on, bool snipping_owns) {
    const TrayMenuItem separator{.separator = true};
    return {
        {.id = menu_capture, .label = "Capture\tPrtScn"},
        {.id = menu_capture_active_window, .label = "Capture active window\tCtrl+Alt+S"},
        {.id = menu_open_captures_folder, .label = "Open captures folder"},
        separator,
        {.id = menu_settings, .label = "Settings\u2026"},
        {.id = menu_autostart, .label = "Start with Windows", .checked = autostart_on},
        {.id = menu_printscreen, .label = snipping_owns ? "Take over PrtScn" : "Give PrtScn back to Snipping Tool"},
        separator,
        {.id = menu_quit, .label = "Quit Zandroval"},
    };
}

TrayCommand command_for_menu_id(std::uint32_t id) {
    switch (id) {
    case menu_capture: return TrayCommand::Capture;
    case menu_capture_active_window: return TrayCommand::CaptureActiveWindow;
    case menu_open_captures_folder: return TrayCommand::OpenCapturesFolder;
    case menu_settings: return TrayCommand::OpenSettings;
    case menu_autostart: return TrayCommand::ToggleAutostart;
    case menu_printscreen: return TrayCommand::TogglePrintScreen;
    case menu_quit: return TrayCommand::Quit;
    default: return TrayCommand::None;
    }
}

void copy_to_fixed(std::u16string_view text, char16_t* field, std::size_t capacity) {
    if (capacity == 0) return;
    std::size_t count = std::min(text.size(), capacity - 1);
    std::fill(field, field + capacity, u'\0');
    std::copy_n(text.data(), count, field);
}
