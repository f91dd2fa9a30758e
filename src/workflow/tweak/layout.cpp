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

TweakLayout layout_tweak_controls(float ui_scale, std::int32_t client_width, std::int32_t client_height,
                                  std::size_t style_count) {
    auto s = [ui_scale](std::int32_t v) { return tweak_scaled(ui_scale, v); };
    const std::int32_t a = tweak_panel_left(ui_scale, client_width);
    const std::int32_t t0 = s(20) + s(22);
    const std::int32_t b = client_height - s(20);
    const auto n = static_cast<std::int64_t>(style_count);

    TweakLayout layout;
    std::vector<Control>& c = layout.controls;
    c.reserve(style_count + 27);
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int32_t left = a + std::int32_t(i % 2) * s(112);
        const std::int32_t top = t0 + std::int32_t(i / 2) * s(38);
        c.push_back(control(left, top, left + s(104), top + s(30), TweakCommand::SetStyle, std::uint64_t(i)));
    }
    const std::int32_t ts = t0 + s(30) + std::int32_t((n + 1) / 2) * s(38);
    c.push_back(control(a, ts, a + s(216), ts + s(22), TweakCommand::PaddingSlider));
    layout.slider = Rect{a, ts, a + s(216), ts + s(22)};

    const std::int32_t ta = ts + s(52);
    for (std::int32_t k = 0; k < 5; ++k) {
        const std::int32_t left = a + (k < 3 ? k : k - 3) * s(74);
        const std::int32_t top = ta + (k < 3 ? 0 : s(38));
        c.push_back(control(left, top, left + s(66), top + s(30), TweakCommand::SetAspect, std::uint64_t(k)));
    }
    const std::int32_t tt = ta + 2 * s(38) + s(26);
    for (std::int32_t k = 0; k < 8; ++k) {
        const std::int32_t left = a + (k % 3) * s(74);
        const std::int32_t top = tt + (k / 3) * s(38);
        c.push_back(control(left, top, left + s(66), top + s(30), TweakCommand::ToggleTool, std::uint64_t(k)));
    }
    const std::int32_t tc = tt + 3 * s(38) + s(8);
    for (std::int32_t k = 0; k < 4; ++k) {
        const std::int32_t left = a + k * s(34);
        c.push_back(control(left, tc, left + s(26), tc + s(26), TweakCommand::SetColour, std::uint64_t(k)));
    }
    c.push_back(control(a + s(148), tc, a + s(216), tc + s(26), TweakCommand::Undo));
    const std::int32_t row = tc + s(34);
    c.push_back(control(a + s(148), row, a + s(216), row + s(26), TweakCommand::Clear));
    for (std::int32_t k = 0; k < 3; ++k) {
        const std::int32_t left = a + k * s(46);
        c.push_back(control(left, row, left + s(40), row + s(26), TweakCommand::SetSize, std::uint64_t(k)));
    }
    c.push_back(control(a, b - s(30) - s(38), a + s(216), b - s(30) - s(8), TweakCommand::RecognizeText));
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

TweakClientSize tweak_client_size(float ui_scale, std::int32_t work_width, std::int32_t work_height) {
    auto fit = [ui_scale](std::int32_t work, std::int32_t minimum) {
        const std::int32_t wanted = truncate_coordinate(float(work) * 0.85f);
        return std::min(std::max(wanted, tweak_scaled(ui_scale, minimum)), work - tweak_scaled(ui_scale, 40));
    };
    return {fit(work_width, 760), fit(work_height, 560)};
}

TweakClientSize tweak_min_track_size(float ui_scale) {
    return {truncate_coordinate(760.0f * ui_scale), truncate_coordinate(560.0f * ui_scale)};
}

TweakPoint tweak_window_origin(const Rect& work, TweakClientSize client) {
    const std::int64_t x = work.left + (std::int64_t(work.width()) - client.width) / 2;
    const std::int64_t y = work.top + (std::int64_t(work.height()) - client.height) / 2;
    return {std::int32_t(std::max<std::int64_t>(x, work.left)), std::int32_t(std::max<std::int64_t>(y, work.top))};
}
