#pragma once
// Where a scrolling capture looks: the part of a monitor shot that a region
// covers, and the point the pointer is parked on.
#include <cstdint>

#include "core/base/handles.h"
#include "core/base/raster.h"

struct CropRect {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const CropRect&, const CropRect&) = default;
};

// The region's rectangle (virtual-screen pixels) in a shot of its monitor, whose
// full rectangle is monitor: the offset (region.left - monitor.left, region.top -
// monitor.top) clamped into the shot, and the region's size (at least 1) cut to what
// remains of the shot. Only the part of the region on that monitor is captured.
CropRect region_crop(const Rect& region, const Rect& monitor, std::uint32_t shot_width, std::uint32_t shot_height);

// The crop's rows and columns of the shot; the crop lies inside it.
RasterImage crop_shot(const RasterImage& shot, const CropRect& crop);

struct ScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// The middle of a rectangle, each coordinate (a + b) / 2 truncated toward zero.
ScreenPoint rect_centre(const Rect& rect);
