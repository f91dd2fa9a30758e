/*
 * Maps a scrolling-capture region onto its monitor's shot and finds where the pointer is parked.
 * region_crop turns the region's virtual-screen rectangle into a rectangle clamped inside the
 * shot, and crop_shot copies that rectangle out row by row. rect_centre does not depend on the
 * other two.
 */
#include "workflow/scroll/region.h"

#include <algorithm>
#include <cstring>

CropRect region_crop(const Rect& region, const Rect& monitor, std::uint32_t shot_width, std::uint32_t shot_height) {
    // 64-bit: differences of any two 32-bit coordinates fit.
    const std::int64_t w = shot_width, h = shot_height;
    const std::int64_t x0 = std::int64_t(region.left) - monitor.left;
    const std::int64_t y0 = std::int64_t(region.top) - monitor.top;
    // Moves the offset into [0, w - 1]. A region starting 50 pixels left of its monitor gives x0 =
    // -50, which becomes 0, and an empty shot also gives 0.
    const std::int64_t x = std::min(std::max<std::int64_t>(x0, 0), std::max<std::int64_t>(w - 1, 0));
    const std::int64_t y = std::min(std::max<std::int64_t>(y0, 0), std::max<std::int64_t>(h - 1, 0));
    // The width is at least 1 and is cut to the columns that remain. A region 800 wide at x = 1500
    // in a 1920-wide shot gives min(800, 420) = 420.
    const std::int64_t width = std::min(std::max<std::int64_t>(std::int64_t(region.right) - region.left, 1), w - x);
    const std::int64_t height = std::min(std::max<std::int64_t>(std::int64_t(region.bottom) - region.top, 1), h - y);
    return {std::uint32_t(x), std::uint32_t(y), std::uint32_t(width), std::uint32_t(height)};
}

RasterImage crop_shot(const RasterImage& shot, const CropRect& crop) {
    RasterImage out = blank_raster(crop.width, crop.height);
    // When blank_raster returns an empty image, no row of the shot is read.
    if (out.empty()) return out;
    for (std::uint32_t r = 0; r < crop.height; ++r)
        std::memcpy(out.row(r), shot.row(crop.y + r) + std::size_t(crop.x) * 4, out.stride());
    return out;
}

ScreenPoint rect_centre(const Rect& rect) {
    // The sum is taken in 64 bits, so two large 32-bit coordinates cannot overflow before they are
    // halved.
    return {std::int32_t((std::int64_t(rect.left) + rect.right) / 2),
            std::int32_t((std::int64_t(rect.top) + rect.bottom) / 2)};
}
