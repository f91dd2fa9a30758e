#include "workflow/tweak/layout.h"

#include <algorithm>
#include <cmath>

#include "core/annotate/raster.h"

namespace {

// One control's rectangle and meaning.
Control control(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, TweakCommand kind,
                std::uint64_t index = 0) {
    return Control{.left = left, .top = top, .right = right, .bottom = bottom, .kind = kind, .index = index};
}

}  // namespace

std::int32_t tweak_panel_left(float ui_scale, std::int32_t client_width) {
    return client_width - tweak_scaled(ui_scale, 250);
}

namespace {

// The tops of the panel's rows at a scale, each gap between rows made `shrink`
// pixels smaller (never below nothing).
struct PanelRows {
    std::int32_t swatch_pitch = 0;  // from one row of swatches to the next
    std::int32_t slider = 0;        // Ts
    std::int32_t aspect = 0;        // Ta
    std::int32_t aspect_pitch = 0;
    std::int32_t tools = 0;  // Tt
    std::int32_t tool_pitch = 0;
    std::int32_t colours = 0;  // Tc
    std::int32_t sizes = 0;    // the size buttons' and Clear's row
    std::int32_t sizes_bottom = 0;
};

constexpr std::int32_t swatch_top_units = 20 + 22;  // T0: margin and the "MATTE" band

std::int32_t swatch_rows(std::size_t style_count) { return std::int32_t((std::int64_t(style_count) + 1) / 2); }

PanelRows panel_rows(float scale, std::size_t style_count, std::int32_t shrink) {
    auto s = [scale](std::int32_t v) { return tweak_scaled(scale, v); };
    // A row of height h followed by its gap of (pitch - h) pixels, shrunk.
    auto pitch = [&](std::int32_t full, std::int32_t height) { return height + std::max(full - height - shrink, 0); };
    const std::int32_t t0 = s(20) + s(22);
    const std::int32_t rows = swatch_rows(style_count);
    PanelRows r;
    r.swatch_pitch = pitch(s(38), s(30));
    // Below the last swatch row: the "PADDING" band and the space above it.
    r.slider = rows == 0 ? t0 + s(30) : t0 + (rows - 1) * r.swatch_pitch + s(30) + s(38);
    r.aspect = r.slider + s(52);
    r.aspect_pitch = pitch(s(38), s(30));
    r.tools = r.aspect + r.aspect_pitch + s(38) + s(26);
    r.tool_pitch = pitch(s(38), s(30));
    r.colours = r.tools + 2 * r.tool_pitch + s(38) + s(8);
    r.sizes = r.colours + pitch(s(34), s(26));
    r.sizes_bottom = r.sizes + s(26);
    return r;
}

// The panel's height from its top to below the bottom block: the size row, one gap,
// the bottom block (88 units with its margin).
std::int32_t panel_height(float scale, std::size_t style_count, std::int32_t shrink) {
    return panel_rows(scale, style_count, shrink).sizes_bottom + tweak_scaled(scale, 8) + tweak_scaled(scale, 88);
}

}  // namespace

std::int32_t tweak_panel_need(float scale, std::size_t style_count) { return panel_height(scale, style_count, 0); }

std::int32_t tweak_panel_tightest(float scale, std::size_t style_count) {
    return panel_height(scale, style_count, tweak_scaled(scale, 8));
}

float tweak_panel_scale(float ui_scale, std::int32_t client_height, std::size_t style_count) {
    const std::int32_t tightest = tweak_panel_tightest(ui_scale, style_count);
    if (client_height <= 0 || client_height >= tightest) return ui_scale;
    float p = ui_scale * float(client_height) / float(tightest);
    // Truncating each size on its own can leave the tightest layout at p a pixel or
    // two over; step down until it fits.
    for (int step = 0; step < 64; ++step) {
        const std::int32_t at_p = tweak_panel_tightest(p, style_count);
        if (at_p <= client_height) break;
        p = std::min(p * float(client_height) / float(at_p), p * 0.999f);
    }
    return p;
}

TweakLayout layout_tweak_controls(float ui_scale, std::int32_t client_width, std::int32_t client_height,
                                  std::size_t style_count) {
    const float scale = tweak_panel_scale(ui_scale, client_height, style_count);
    auto s = [scale](std::int32_t v) { return tweak_scaled(scale, v); };
    const std::int32_t a = tweak_panel_left(scale, client_width);
    const std::int32_t t0 = s(20) + s(22);
    const auto n = static_cast<std::int64_t>(style_count);

    // Every gap shrinks alike by the fewest whole pixels that make the panel fit, at
    // most a whole gap (at the panel scale the tightest layout fits).
    std::int32_t shrink = 0;
    while (shrink < s(8) && panel_height(scale, style_count, shrink) > client_height) ++shrink;
    const PanelRows r = panel_rows(scale, style_count, shrink);

    TweakLayout layout;
    layout.panel_scale = scale;
    std::vector<Control>& c = layout.controls;
    c.reserve(style_count + 27);
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int32_t left = a + std::int32_t(i % 2) * s(112);
        const std::int32_t top = t0 + std::int32_t(i / 2) * r.swatch_pitch;
        c.push_back(control(left, top, left + s(104), top + s(30), TweakCommand::SetStyle, std::uint64_t(i)));
    }
    const std::int32_t ts = r.slider;
    c.push_back(control(a, ts, a + s(216), ts + s(22), TweakCommand::PaddingSlider));
    layout.slider = Rect{a, ts, a + s(216), ts + s(22)};

    for (std::int32_t k = 0; k < 5; ++k) {
        const std::int32_t left = a + (k < 3 ? k : k - 3) * s(74);
        const std::int32_t top = r.aspect + (k < 3 ? 0 : r.aspect_pitch);
        c.push_back(control(left, top, left + s(66), top + s(30), TweakCommand::SetAspect, std::uint64_t(k)));
    }
    for (std::int32_t k = 0; k < 8; ++k) {
        const std::int32_t left = a + (k % 3) * s(74);
        const std::int32_t top = r.tools + (k / 3) * r.tool_pitch;
        c.push_back(control(left, top, left + s(66), top + s(30), TweakCommand::ToggleTool, std::uint64_t(k)));
    }
    const std::int32_t tc = r.colours;
    for (std::int32_t k = 0; k < 4; ++k) {
        const std::int32_t left = a + k * s(34);
        c.push_back(control(left, tc, left + s(26), tc + s(26), TweakCommand::SetColour, std::uint64_t(k)));
    }
    c.push_back(control(a + s(148), tc, a + s(216), tc + s(26), TweakCommand::Undo));
    const std::int32_t row = r.sizes;
    c.push_back(control(a + s(148), row, a + s(216), row + s(26), TweakCommand::Clear));
    for (std::int32_t k = 0; k < 3; ++k) {
        const std::int32_t left = a + k * s(46);
        c.push_back(control(left, row, left + s(40), row + s(26), TweakCommand::SetSize, std::uint64_t(k)));
    }
    // The bottom block: anchored to the client's bottom, never over the size row.
    const std::int32_t block = std::max(client_height - s(88), r.sizes_bottom + s(8));
    const std::int32_t b = block + s(38) + s(30);  // the finishing row's bottom
    c.push_back(control(a, block, a + s(216), b - s(30) - s(8), TweakCommand::RecognizeText));
    c.push_back(control(a, b - s(30), a + s(64), b, TweakCommand::CopyAndClose));
    c.push_back(control(a + s(72), b - s(30), a + s(136), b, TweakCommand::SaveAndClose));
    c.push_back(control(a + s(144), b - s(30), a + s(216), b, TweakCommand::OpenInEditor));

    layout.preview_area = Rect{s(20), s(20), a - s(16), client_height - s(20) - s(18)};
    return layout;
}

std::vector<std::size_t> tweak_paint_order(const std::vector<Control>& controls) {
    std::vector<std::size_t> order;
    order.reserve(controls.size());
    std::optional<std::size_t> slider;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].kind == TweakCommand::PaddingSlider && !slider) {
            slider = i;
            continue;
        }
        order.push_back(i);
    }
    if (slider) order.push_back(*slider);
    return order;
}

std::optional<std::size_t> hit_control(const std::vector<Control>& controls, std::int32_t x, std::int32_t y) {
    const std::vector<std::size_t> order = tweak_paint_order(controls);
    for (auto i = order.rbegin(); i != order.rend(); ++i) {
        const Control& c = controls[*i];
        if (c.left <= x && x < c.right && c.top <= y && y < c.bottom) return *i;
    }
    return std::nullopt;
}

TweakClientSize tweak_client_size(float ui_scale, std::int32_t work_width, std::int32_t work_height,
                                  std::int32_t frame_height, std::size_t style_count) {
    const std::int32_t width =
        std::min(std::max(truncate_coordinate(float(work_width) * 0.85f), tweak_scaled(ui_scale, 760)),
                 work_width - tweak_scaled(ui_scale, 40));
    const std::int32_t height =
        std::min(std::max(truncate_coordinate(float(work_height) * 0.85f), tweak_panel_need(ui_scale, style_count)),
                 work_height - frame_height);
    return {width, height};
}

TweakClientSize tweak_min_track_size(float ui_scale, std::size_t style_count, std::int32_t frame_height,
                                     std::int32_t work_height) {
    const std::int64_t tall = std::int64_t(tweak_panel_need(ui_scale, style_count)) + frame_height;
    // An unknown work area (0) does not cap it.
    const std::int64_t cap = work_height > 0 ? work_height : tall;
    return {truncate_coordinate(760.0f * ui_scale), std::int32_t(std::min<std::int64_t>(tall, cap))};
}
