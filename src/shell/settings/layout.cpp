/*
 * Computes the settings window's pixel geometry from a DPI scale: the client size, the thirteen
 * clickable controls in hit-test order and the rectangles of the painted texts. Every length is
 * written in 96-dpi units and passed through scaled, so the same code gives every DPI. The model
 * stores the controls once and hit-tests clicks and hovers against them, while the text rectangles
 * are recomputed at each paint from the stored client size.
 */
#include "shell/settings/layout.h"

#include <cmath>
#include <limits>

// For example, 144 dpi gives 1.5 and 96 dpi gives 1.0.
float settings_ui_scale(std::uint32_t system_dpi) { return float(system_dpi) / 96.0f; }

// For example, a scale of 1.25 with n = 55 gives 68.75, which truncates to 68.
std::int32_t scaled(float ui_scale, std::int32_t n) {
    float v = float(n) * ui_scale;
    if (std::isnan(v)) return 0;
    // 2^31 is exactly representable; anything at or beyond it saturates.
    if (v >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(v);  // conversion truncates toward zero
}

SettingsLayout settings_layout(float ui_scale) {
    auto s = [ui_scale](std::int32_t n) { return scaled(ui_scale, n); };
    SettingsLayout layout;
    layout.client_width = s(500);
    layout.client_height = s(424);
    layout.margin = s(24);
    const std::int32_t m = layout.margin;
    // r is the inner right edge; at scale 1 it is 500 - 24 = 476.
    const std::int32_t r = layout.client_width - m;
    auto add = [&layout](std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                         SettingsAction action, std::uint32_t arg = 0, std::string value = {}) {
        layout.controls.push_back({left, top, right, bottom, action, arg, std::move(value)});
    };

    // At scale 1, each folder row has a Change button spanning 336 to 412 and an Open button
    // spanning 420 to 476, 30 pixels tall.
    add(r - s(140), s(42), r - s(64), s(72), SettingsAction::ChangeSaveFolder);
    add(r - s(56), s(42), r, s(72), SettingsAction::OpenSaveFolder);
    add(r - s(140), s(106), r - s(64), s(136), SettingsAction::ChangeVideoFolder);
    add(r - s(56), s(106), r, s(136), SettingsAction::OpenVideoFolder);
    // k is both the export scale the button sets (1x, 2x, 3x) and its column; at scale 1 the lefts
    // are 24, 86 and 148, each 54 wide with an 8-pixel gap.
    for (std::uint32_t k = 1; k <= 3; ++k) {
        std::int32_t left = m + std::int32_t(k - 1) * s(62);
        add(left, s(176), left + s(54), s(206), SettingsAction::SetExportScale, k);
    }
    // Three full-width checkbox rows, 28 units tall, 4 units apart.
    add(m, s(226), r, s(254), SettingsAction::StartWithWindows);
    add(m, s(258), r, s(286), SettingsAction::CapturePrintScreen);
    add(m, s(290), r, s(318), SettingsAction::SaveGif);
    const char* audio_values[] = {"off", "system", "mic"};
    // At scale 1 the audio buttons start at 174, 252 and 330, each 70 wide, to the right of the
    // "Recording audio" label that ends at m + 145.
    for (std::int32_t j = 0; j < 3; ++j) {
        std::int32_t left = m + s(150) + j * s(78);
        add(left, s(324), left + s(70), s(352), SettingsAction::RecordingAudio, 0, audio_values[j]);
    }
    return layout;
}

std::int32_t settings_hit_test(const std::vector<SettingsControl>& controls, std::int32_t x, std::int32_t y) {
    // Controls do not overlap in this layout, so the first match is the only match; the index is
    // the position in the vector that the model and display list share.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].contains(x, y)) return std::int32_t(i);
    }
    return -1;
}

SettingsTextRects settings_text_rects(float ui_scale, std::int32_t w, std::int32_t h) {
    auto s = [ui_scale](std::int32_t n) { return scaled(ui_scale, n); };
    const std::int32_t m = s(24);
    SettingsTextRects t;
    // The bottom edge is 2 * s(20) rather than s(40), so at odd scales it can be one pixel from a
    // direct scaling.
    t.save_title = {m, s(20), w - m, 2 * s(20)};
    // The path text stops 150 units short of the right margin, which leaves room for the Change
    // and Open buttons in the same row.
    t.save_path = {m, m + s(20), w - m - s(150), m + s(20) + s(30)};
    t.video_title = {m, s(82), w - m, s(102)};
    t.video_path = {m, s(106), w - m - s(150), s(136)};
    t.export_title = {m, s(152), w - m, s(152) + s(20)};
    t.audio_label = {m, s(324), m + s(145), s(352)};
    // The footer is placed relative to the client height passed in, so it sits 10 to 34 units
    // above the bottom edge.
    t.footer = {m, h - s(34), w - m, h - s(10)};
    return t;
}
