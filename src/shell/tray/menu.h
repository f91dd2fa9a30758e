#pragma once
// The tray's command cell values, its right-click menu and the fixed texts of the
// notification icon. Portable: the window procedure turns these into menu calls.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/printscreen/held.h"

// One byte left by the tray window for the tray loop. The numbers are stored in
// the cell; they only ever grow at the end.
enum class TrayCommand : std::uint8_t {
    Capture = 0,
    CaptureActiveWindow = 1,
    OpenCapturesFolder = 2,
    OpenSettings = 3,
    ToggleAutostart = 4,
    TogglePrintScreen = 5,
    Quit = 6,
    None = 255,
};

// Menu identifiers, as TrackPopupMenu returns them.
inline constexpr std::uint32_t menu_capture = 101;
inline constexpr std::uint32_t menu_capture_active_window = 102;
inline constexpr std::uint32_t menu_open_captures_folder = 103;
inline constexpr std::uint32_t menu_autostart = 104;
inline constexpr std::uint32_t menu_printscreen = 105;
inline constexpr std::uint32_t menu_quit = 106;
inline constexpr std::uint32_t menu_settings = 107;

struct TrayMenuItem {
    std::uint32_t id = 0;  // 0 for a separator
    std::string label{};   // UTF-8; empty for a separator
    bool separator = false;
    bool checked = false;
};

// The nine items in menu order. autostart_on checks "Start with Windows". A
// capture item shows its key only while that key is held; the PrtScn item's
// label is printscreen_choice of what is held and snipping_owns.
std::vector<TrayMenuItem> tray_menu_items(bool autostart_on, const HeldHotkeys& held, bool snipping_owns);

// The command a chosen identifier stands for; 0 (a dismissed menu) and unknown
// identifiers give None.
TrayCommand command_for_menu_id(std::uint32_t id);

// The icon's tooltip and the first-run balloon name PrtScn only while it is held.
std::u16string_view tray_tip(bool printscreen_held);
inline constexpr std::u16string_view balloon_title = u"Zandroval is ready";
std::u16string_view balloon_text(bool printscreen_held);

// Copies text into a fixed UTF-16 array of capacity units: at most capacity - 1
// units, so a terminating zero always remains; the rest of the array is zeroed.
void copy_to_fixed(std::u16string_view text, char16_t* field, std::size_t capacity);
