#pragma once
// The settings window's model: what it paints (a display list) and what a click or
// a pointer move does, over a record of services so tests drive it with fakes. The
// window procedure carries out the effects a handler returns.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/config/config.h"
#include "core/theme/theme.h"
#include "shell/printscreen/held.h"
#include "shell/settings/layout.h"

// "Zandroval 0.9.1   ·   PrtScn captures, Ctrl+Alt+S shoots the active window",
// naming only the keys that are held.
std::u16string settings_footer(const HeldHotkeys& held);

// The platform-free part of the window's state.
struct SettingsModel {
    Config config;  // the window's copy, refreshed after every change it makes
    std::vector<SettingsControl> controls;
    std::int32_t hovered_control = -1;
    float ui_scale = 1;
    std::int32_t client_width = 0;
    std::int32_t client_height = 0;
};

SettingsModel make_settings_model(float ui_scale, Config config);

// What the window does for its controls. Registry-backed switches are read here at
// every paint and click; nothing of them is kept in the model.
struct SettingsServices {
    std::function<std::optional<std::u16string>()> pick_folder;  // none: cancelled or failed
    // Tells the user that a picked folder cannot be stored (its name holds an unpaired
    // surrogate, which config.json cannot hold).
    std::function<void()> refuse_folder;
    std::function<void(const std::function<void(Config&)>&)> update_config;
    std::function<Config()> load_config;
    std::function<std::u16string(const Config&)> save_folder;
    std::function<std::u16string(const Config&)> video_folder;
    std::function<void(const std::u16string&)> open_folder;
    std::function<bool()> autostart_enabled;
    std::function<void(bool)> set_autostart;
    // Whether this process holds PrtScn now (held.h), read before the registry.
    std::function<bool()> printscreen_held;
    std::function<bool()> snipping_owns_printscreen;
    // true when the key is held at the end.
    std::function<bool()> take_over_printscreen;
    std::function<void()> give_back_printscreen;
    // Tells the user that a takeover did not end with the key held.
    std::function<void()> tell_takeover_failed;
};

// What the window does after a handler.
struct SettingsEffects {
    bool repaint = false;  // InvalidateRect of the whole client, no erasing
    friend bool operator==(const SettingsEffects&, const SettingsEffects&) = default;
};

// WM_LBUTTONUP at (x, y): the first control containing it acts. Each setting is
// written alone with update_config, so values saved meanwhile by other parts of the
// program survive; the window's copy is then reloaded. A control that acted
// repaints the window.
SettingsEffects settings_released(SettingsModel& model, const SettingsServices& services, std::int32_t x,
                                  std::int32_t y);
// WM_MOUSEMOVE: tracks the control under the pointer, repainting when it changed.
SettingsEffects settings_moved(SettingsModel& model, std::int32_t x, std::int32_t y);

// --- Painting ---

enum class SettingsFont : std::uint8_t { Label, Small };

struct SettingsTextItem {
    SettingsFont font = SettingsFont::Label;
    std::uint32_t colour = 0;  // COLORREF
    Rect rect;
    std::u16string text;
    bool end_ellipsis = false;  // a folder path too long for its rectangle
    friend bool operator==(const SettingsTextItem&, const SettingsTextItem&) = default;
};
struct SettingsButtonItem {
    Rect rect;
    std::u16string label;
    bool selected = false;
    bool hovered = false;
    friend bool operator==(const SettingsButtonItem&, const SettingsButtonItem&) = default;
};
struct SettingsCheckboxItem {
    Rect rect;
    std::u16string label;
    bool checked = false;
    friend bool operator==(const SettingsCheckboxItem&, const SettingsCheckboxItem&) = default;
};
using SettingsDrawItem = std::variant<SettingsTextItem, SettingsButtonItem, SettingsCheckboxItem>;

// What one paint reads from outside the model.
struct SettingsReadings {
    std::u16string save_folder;
    std::u16string video_folder;
    bool autostart = false;
    HeldHotkeys held;
    bool snipping_owns_printscreen = true;
};

// Everything drawn over the background, in painting order: the texts, then the
// thirteen controls in list order.
std::vector<SettingsDrawItem> settings_display_list(const SettingsModel& model, const Palette& palette,
                                                    const SettingsReadings& readings);

// The colours of a rounded button or a check box.
struct SettingsLook {
    std::uint32_t fill = 0;
    std::uint32_t pen = 0;
    std::uint32_t text = 0;  // the label of a button, the check mark of a box
};
SettingsLook button_look(const Palette& palette, bool selected, bool hovered);
SettingsLook checkbox_look(const Palette& palette, bool checked);
// The square of a check box: side scaled(18) at the control's left edge, centred
// vertically.
Rect checkbox_square(float ui_scale, const Rect& control);
