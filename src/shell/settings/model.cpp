/*
 * Turns input in the settings window into config changes, and the window's state into a list of
 * items to draw. make_settings_model fixes the controls from the layout and keeps a copy of the
 * config. settings_released hit-tests a button release, runs the control's action through
 * SettingsServices and reloads the config after each write, while settings_moved tracks only the
 * hovered control. settings_display_list draws the texts first and then the controls in layout
 * order, taking autostart, PrtScn and footer states from SettingsReadings rather than from the
 * model.
 */
#include "shell/settings/model.h"

#include <fmt/format.h>

#include "core/base/utf.h"
#include "shell/printscreen/printscreen.h"

namespace {

// Each char becomes one UTF-16 unit, which is right only for ASCII text such as "2x".
std::u16string ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// Any value other than "mic" or "system" is shown as "Off".
std::u16string audio_label(const std::string& value) {
    if (value == "mic") return u"Mic";
    if (value == "system") return u"System";
    return u"Off";
}

// Writes one setting and reloads the window's copy, so the window shows what the file
// now holds (including values other parts of the program saved while it was open).
void write_setting(SettingsModel& model, const SettingsServices& services, const std::function<void(Config&)>& change) {
    // The write comes first and the reload second; reloading first would show the file as it was
    // before this change.
    services.update_config(change);
    model.config = services.load_config();
}

void change_folder(SettingsModel& model, const SettingsServices& services,
                   std::optional<std::u16string> Config::*field) {
    // A cancelled picker returns nothing, and nothing is written.
    std::optional<std::u16string> picked = services.pick_folder();
    if (!picked) return;
    // config.json holds paths as JSON strings; such a path would make every later
    // save fail silently while the window showed the folder as set.
    if (!is_valid_utf16(*picked)) {
        // The refused path is not written, so the window keeps showing the previous folder.
        services.refuse_folder();
        return;
    }
    // field selects save_dir or video_dir, so one routine serves both folder rows.
    write_setting(model, services, [&](Config& c) { c.*field = *picked; });
}

}  // namespace

// With both keys held this gives "Zandroval 0.9.1   ·   PrtScn captures, Ctrl+Alt+S shoots the
// active window".
std::u16string settings_footer(const HeldHotkeys& held) {
    std::u16string footer = u"Zandroval 0.9.1";
    // With neither key held, only the name and version remain.
    if (!held.printscreen && !held.active_window) return footer;
    footer += u"   \u00b7   ";
    if (held.printscreen) footer += u"PrtScn captures";
    if (held.printscreen && held.active_window) footer += u", ";
    if (held.active_window) footer += u"Ctrl+Alt+S shoots the active window";
    return footer;
}

// The layout's controls are moved into the model, so later hit tests and drawing both use these
// same positions.
SettingsModel make_settings_model(float ui_scale, Config config) {
    SettingsLayout layout = settings_layout(ui_scale);
    SettingsModel model;
    model.config = std::move(config);
    model.controls = std::move(layout.controls);
    model.ui_scale = ui_scale;
    model.client_width = layout.client_width;
    model.client_height = layout.client_height;
    return model;
}

SettingsEffects settings_released(SettingsModel& model, const SettingsServices& services, std::int32_t x,
                                  std::int32_t y) {
    // A release outside every control changes nothing and asks for no repaint.
    std::int32_t hit = settings_hit_test(model.controls, x, y);
    if (hit < 0) return {};
    // A copy: the handlers below replace model.config.
    const SettingsControl control = model.controls[std::size_t(hit)];
    switch (control.action) {
    case SettingsAction::ChangeSaveFolder: change_folder(model, services, &Config::save_dir); break;
    case SettingsAction::ChangeVideoFolder: change_folder(model, services, &Config::video_dir); break;
    // Opening a folder reads the config but writes nothing.
    case SettingsAction::OpenSaveFolder: services.open_folder(services.save_folder(model.config)); break;
    case SettingsAction::OpenVideoFolder: services.open_folder(services.video_folder(model.config)); break;
    case SettingsAction::SetExportScale:
        // control.arg is 1, 2 or 3, taken from the button's column.
        write_setting(model, services, [&](Config& c) { c.export_scale = control.arg; });
        break;
    // The toggle starts from a fresh reading of autostart, not from anything cached in the model.
    case SettingsAction::StartWithWindows: services.set_autostart(!services.autostart_enabled()); break;
    case SettingsAction::CapturePrintScreen:
        // The switch does what it showed: on gives the key back, off takes it over.
        if (!act_on_printscreen_choice(services.printscreen_held(), services.snipping_owns_printscreen(),
                                       services.take_over_printscreen, services.give_back_printscreen))
            services.tell_takeover_failed();
        break;
    case SettingsAction::SaveGif: {
        // The value the user asked for is the opposite of what the window showed.
        bool wanted = !model.config.record_gif;
        write_setting(model, services, [&](Config& c) { c.record_gif = wanted; });
        break;
    }
    case SettingsAction::RecordingAudio:
        // control.value is "off", "system" or "mic", as the layout set it.
        write_setting(model, services, [&](Config& c) { c.record_audio = control.value; });
        break;
    }
    // Every hit asks for a repaint, even when a folder pick was cancelled or refused.
    return {.repaint = true};
}

SettingsEffects settings_moved(SettingsModel& model, std::int32_t x, std::int32_t y) {
    std::int32_t hit = settings_hit_test(model.controls, x, y);
    // Moving within the same control, or staying outside all of them (-1), asks for no repaint.
    if (hit == model.hovered_control) return {};
    model.hovered_control = hit;
    return {.repaint = true};
}

std::vector<SettingsDrawItem> settings_display_list(const SettingsModel& model, const Palette& palette,
                                                    const SettingsReadings& readings) {
    // The text rectangles use the model's own client size, so they match the controls made at the
    // same scale.
    const SettingsTextRects r = settings_text_rects(model.ui_scale, model.client_width, model.client_height);
    std::vector<SettingsDrawItem> items;
    auto text = [&](SettingsFont font, std::uint32_t colour, Rect rect, std::u16string s, bool ellipsis) {
        items.push_back(SettingsTextItem{font, colour, rect, std::move(s), ellipsis});
    };
    text(SettingsFont::Small, palette.text_dim, r.save_title, u"SAVE FOLDER", false);
    text(SettingsFont::Label, palette.text, r.save_path, readings.save_folder, true);
    text(SettingsFont::Small, palette.text_dim, r.video_title, u"VIDEO FOLDER  (recordings)", false);
    text(SettingsFont::Label, palette.text, r.video_path, readings.video_folder, true);
    text(SettingsFont::Small, palette.text_dim, r.export_title, u"EXPORT QUALITY  (2x recommended for sharing)", false);
    text(SettingsFont::Label, palette.text, r.audio_label, u"Recording audio", false);
    text(SettingsFont::Small, palette.text_dim, r.footer, settings_footer(readings.held), false);

    // i is the same index that settings_moved stores in hovered_control, which is how a button
    // knows it is hovered.
    for (std::size_t i = 0; i < model.controls.size(); ++i) {
        const SettingsControl& c = model.controls[i];
        const bool hovered = std::int32_t(i) == model.hovered_control;
        switch (c.action) {
        case SettingsAction::ChangeSaveFolder:
        case SettingsAction::ChangeVideoFolder:
            items.push_back(SettingsButtonItem{c.rect(), u"Change\u2026", false, hovered});
            break;
        case SettingsAction::OpenSaveFolder:
        case SettingsAction::OpenVideoFolder:
            items.push_back(SettingsButtonItem{c.rect(), u"Open", false, hovered});
            break;
        case SettingsAction::SetExportScale:
            // Labels read "1x", "2x" and "3x", and the one equal to the saved export scale is
            // drawn as selected.
            items.push_back(SettingsButtonItem{c.rect(), ascii(fmt::format("{}x", c.arg)),
                                               model.config.export_scale == c.arg, hovered});
            break;
        case SettingsAction::StartWithWindows:
            items.push_back(SettingsCheckboxItem{c.rect(), u"Start with Windows", readings.autostart});
            break;
        case SettingsAction::CapturePrintScreen:
            // The box shows as checked when the offered choice is the give-back, that is, when the
            // key is held, or when it is not held but Snipping Tool does not own it; clicking then
            // acts on exactly what was shown.
            items.push_back(SettingsCheckboxItem{
                c.rect(), u"Capture the PrtScn key",
                printscreen_choice(readings.held.printscreen, readings.snipping_owns_printscreen) ==
                    PrintScreenChoice::give_back});
            break;
        case SettingsAction::SaveGif:
            items.push_back(SettingsCheckboxItem{c.rect(), u"Also save a GIF when recording", model.config.record_gif});
            break;
        case SettingsAction::RecordingAudio:
            items.push_back(
                SettingsButtonItem{c.rect(), audio_label(c.value), model.config.record_audio == c.value, hovered});
            break;
        }
    }
    return items;
}

SettingsLook button_look(const Palette& palette, bool selected, bool hovered) {
    if (selected) return {palette.accent, palette.accent, palette.accent_text};
    // Hover only brightens the text of an unselected button; its fill and border stay the same.
    return {palette.control, palette.border, hovered ? palette.text : palette.text_dim};
}

SettingsLook checkbox_look(const Palette& palette, bool checked) {
    if (checked) return {palette.accent, palette.accent, palette.accent_text};
    return {palette.control, palette.border, palette.accent_text};
}

// The box is 18 units square, centred vertically at the control's left edge; at scale 1 a control
// spanning 226 to 254 (28 tall) gives top 226 + 5 = 231 and a box spanning 24 to 42 across and 231
// to 249 down.
Rect checkbox_square(float ui_scale, const Rect& control) {
    std::int32_t e = scaled(ui_scale, 18);
    std::int32_t top = control.top + (control.height() - e) / 2;
    return {control.left, top, control.left + e, top + e};
}
