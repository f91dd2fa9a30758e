/*
 * Builds the tray menu's items and the icon's texts from the current autostart state and held
 * keys, turns a chosen menu identifier back into a TrayCommand, and fills fixed UTF-16 fields. The
 * labels are rebuilt from the arguments at every call, so they follow changes to what is held.
 */
#include "shell/tray/menu.h"

#include <algorithm>

#include "shell/printscreen/printscreen.h"

std::vector<TrayMenuItem> tray_menu_items(bool autostart_on, const HeldHotkeys& held, bool snipping_owns) {
    // One separator value is placed twice in the list.
    const TrayMenuItem separator{.separator = true};
    // The PrtScn item offers taking the key over only when printscreen_choice says so; every other
    // choice offers giving it back.
    const bool take_over = printscreen_choice(held.printscreen, snipping_owns) == PrintScreenChoice::take_over;
    return {
        // The tab starts the menu's shortcut column.
        {.id = menu_capture, .label = held.printscreen ? "Capture\tPrtScn" : "Capture"},
        {.id = menu_capture_active_window,
         .label = held.active_window ? "Capture active window\tCtrl+Alt+S" : "Capture active window"},
        {.id = menu_open_captures_folder, .label = "Open captures folder"},
        separator,
        {.id = menu_settings, .label = "Settings\u2026"},
        {.id = menu_autostart, .label = "Start with Windows", .checked = autostart_on},
        {.id = menu_printscreen, .label = take_over ? "Take over PrtScn" : "Give PrtScn back to Snipping Tool"},
        separator,
        {.id = menu_quit, .label = "Quit Zandroval"},
    };
}

std::u16string_view tray_tip(bool printscreen_held) {
    return printscreen_held ? u"Zandroval \u2014 PrtScn to capture"
                            : u"Zandroval \u2014 Click the tray icon to capture";
}

std::u16string_view balloon_text(bool printscreen_held) {
    return printscreen_held ? u"Press PrtScn to capture. Right-click the tray icon for settings."
                            : u"Click the tray icon to capture. Right-click the tray icon for settings.";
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
    // For example, capacity 5 and a text of 8 units give count 4: units 0 to 3 are copied and unit
    // 4 stays zero. The guard above keeps capacity - 1 from wrapping around.
    std::size_t count = std::min(text.size(), capacity - 1);
    // The whole array is zeroed first, which supplies the terminator and clears any longer text
    // left from an earlier call.
    std::fill(field, field + capacity, u'\0');
    std::copy_n(text.data(), count, field);
}
