#include "workflow/picker/layout.h"

#include <algorithm>
#include <limits>

namespace {

// trunc toward zero, saturating; NaN gives 0.
std::int32_t saturate_i32(float value) {
    if (value != value) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t clamp_to_i32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

PickerLayout layout_picker_strip(const Rect& work_area, std::span<const PreviewExtent> previews,
                                 std::span<const std::u16string> labels, const PickerMeasure& measure) {
    const std::int64_t work_w = std::int64_t(work_area.right) - work_area.left;
    const std::int64_t n = static_cast<std::int64_t>(previews.size());

    float sum = 0.0f;
    for (const PreviewExtent& p : previews) sum += static_cast<float>(p.width) / static_cast<float>(p.height);

    const std::int64_t avail = std::max<std::int64_t>(work_w - 12 * n - 44, 120);
    const std::int32_t th = std::clamp(saturate_i32(static_cast<float>(avail) / sum), 24, 168);

    PickerLayout layout;
    layout.tile_height = th;
    std::int64_t x = 16;
    for (std::size_t i = 0; i < previews.size(); ++i) {
        const PreviewExtent& p = previews[i];
        std::int32_t tw =
            saturate_i32(static_cast<float>(p.width) * static_cast<float>(th) / static_cast<float>(p.height));
        // A strip far wider than tall would otherwise ask for a tile of billions of
        // pixels; no tile is wider than the screen it is shown on.
        tw = static_cast<std::int32_t>(std::clamp<std::int64_t>(tw, 0, std::max<std::int64_t>(work_w, 0)));
        const std::int32_t label = measure && i < labels.size() ? measure(PickerFont::Label, labels[i]) : 0;
        const std::int32_t slot = std::max(tw, label);
        layout.slots.push_back({.x = x, .width = slot});
        layout.tiles.push_back({.x = x + (slot - tw) / 2, .y = 16, .width = tw, .height = th});
        x += std::int64_t(slot) + 12;
    }
    const std::int64_t tiles_width = x + 4;
    // The footer widens the strip as far as the work area allows, and no further: a
    // narrower work area shows the footer's end elided.
    const std::int64_t footer = measure ? std::int64_t(measure(PickerFont::Footer, picker_footer_text)) + 32 : 0;
    layout.width = std::max(tiles_width, std::min(footer, work_w - 16));
    const std::int64_t shift = (layout.width - tiles_width) / 2;
    for (std::size_t i = 0; i < layout.tiles.size(); ++i) {
        layout.slots[i].x += shift;
        layout.tiles[i].x += shift;
    }
    layout.height = std::int64_t(th) + 66;
    layout.footer = {16, clamp_to_i32(layout.height - 24), clamp_to_i32(layout.width - 16),
                     clamp_to_i32(layout.height - 4)};
    layout.x = work_area.left + std::max<std::int64_t>(8, (work_w - layout.width) / 2);
    layout.y = std::int64_t(work_area.bottom) - th - 94;
    return layout;
}
