#include "recording/record/geometry.h"

#include <algorithm>
#include <limits>

namespace {

// 64-bit arithmetic brought back into range: rectangles from outside must not wrap.
std::int32_t clamp32(std::int64_t v) {
    return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

std::int32_t at_least_two(std::int32_t side) { return side < 3 ? 2 : side; }

// Bit 0 and the sign bit cleared: rounded down to even, never negative.
std::int32_t even(std::int32_t side) { return side & 0x7FFFFFFE; }

std::int64_t macroblocks(std::int64_t width, std::int64_t height) { return ((width + 15) / 16) * ((height + 15) / 16); }

bool decodable(std::int64_t width, std::int64_t height) {
    return width <= decoder_max_side && height <= decoder_max_side &&
           macroblocks(width, height) <= decoder_max_macroblocks;
}

std::uint32_t gif_side(float side) {
    std::uint32_t v = saturating_u32(side);
    if (v < 3) v = 2;
    return v & ~std::uint32_t(1);
}

}  // namespace

std::uint32_t saturating_u32(float value) {
    if (!(value > 0.0f)) return 0;  // negative and NaN
    if (value >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
    return std::uint32_t(value);
}

RecordingGeometry recording_geometry(std::int32_t item_width, std::int32_t item_height,
                                     const std::optional<Rect>& region) {
    RecordingGeometry g;
    g.pool_width = at_least_two(item_width);
    g.pool_height = at_least_two(item_height);
    std::int32_t width = g.pool_width;
    std::int32_t height = g.pool_height;
    if (region) {
        width = at_least_two(clamp32(std::int64_t(region->right) - region->left));
        height = at_least_two(clamp32(std::int64_t(region->bottom) - region->top));
        g.crop_left = std::max(region->left, 0);
        g.crop_top = std::max(region->top, 0);
    }
    g.source_width = even(width);
    g.source_height = even(height);
    const FrameSize frame = decodable_frame_size(g.source_width, g.source_height);
    g.width = frame.width;
    g.height = frame.height;
    return g;
}

FrameSize decodable_frame_size(std::int32_t width, std::int32_t height) {
    if (decodable(width, height)) return {width, height};
    // Widths are tried from the widest down; a very tall area is bounded by its
    // height, so the search goes on until the height in proportion fits too.
    for (std::int64_t w = even(std::min(width, decoder_max_side)); w >= 2; w -= 2) {
        const std::int64_t h = std::max<std::int64_t>(2, (w * height / width) & ~std::int64_t(1));
        if (decodable(w, h)) return {std::int32_t(w), std::int32_t(h)};
    }
    // An area 2 pixels wide and taller than the decoder reads cannot keep its
    // proportion: its height is cut to the limit.
    return {2, decoder_max_side};
}

Rect region_on_monitor(const Rect& region, const Rect& monitor) {
    return Rect{clamp32(std::int64_t(region.left) - monitor.left), clamp32(std::int64_t(region.top) - monitor.top),
                clamp32(std::int64_t(region.right) - monitor.left), clamp32(std::int64_t(region.bottom) - monitor.top)};
}

GifSize gif_size(std::int32_t width, std::int32_t height) {
    GifSize size;
    size.scale = std::min(480.0f / float(width), 1.0f);
    size.width = gif_side(float(width) * size.scale);
    size.height = gif_side(float(height) * size.scale);
    return size;
}
