#pragma once
// The arithmetic of a recording's thumbnail row: how wide each thumbnail is and how
// many fill the strip, when each is taken, and the nearest-neighbour scaling of a
// decoded frame into one.
#include <cstdint>
#include <span>

#include "core/base/error.h"
#include "recording/trim/trim.h"

// Frames and strips larger than this on either side are refused as damaged.
inline constexpr std::uint32_t max_probe_side = 16'384;

struct ThumbnailPlan {
    std::uint32_t width = 0;  // of each thumbnail; its height is the strip's
    std::uint32_t count = 0;  // 3 to 24
    friend bool operator==(const ThumbnailPlan&, const ThumbnailPlan&) = default;
};

// tw = strip_height × frame_width ÷ frame_height in 32-bit floats, truncated, at
// least 2; count = ceil(strip_width ÷ tw), clamped to 3..24. A size of 0 or above
// max_probe_side (a damaged file, or a strip no screen has) is refused with
// "bad probe size".
Result<ThumbnailPlan> plan_thumbnails(std::uint32_t strip_width, std::uint32_t strip_height, std::uint32_t frame_width,
                                      std::uint32_t frame_height);

// The time of thumbnail k of count: k × duration ÷ count, truncating; computed
// without overflow for any duration.
std::int64_t thumbnail_time(std::uint32_t k, std::uint32_t count, std::int64_t duration);

// A thumbnail of width × height from a frame of frame_width × frame_height (4 bytes
// a pixel, blue, green, red and an ignored fourth byte, rows top-down, no gap):
// output row ty takes source row ty × frame_height ÷ height, column tx source column
// tx × frame_width ÷ width; alpha 255. The frame must hold every pixel.
Thumbnail scale_thumbnail(std::span<const std::uint8_t> frame, std::uint32_t frame_width, std::uint32_t frame_height,
                          std::uint32_t width, std::uint32_t height);
