/*
 * Sizes a thumbnail row from the strip and frame sizes, spreads the thumbnail times evenly over
 * the duration, and scales a decoded frame into one thumbnail by nearest neighbour;
 * plan_thumbnails gives the width and count that thumbnail_time and scale_thumbnail are then
 * called with.
 */
#include "recording/trim/thumbnail_plan.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {

// Truncation of a float to unsigned 32 bits: negative and NaN give 0, above the
// range gives the maximum.
std::uint32_t truncate_u32(float value) {
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // 0.
    if (!(value > 0.0f)) return 0;
    // 4294967296 is 2^32, the first value a uint32 cannot hold; casting it or anything larger
    // would be undefined.
    if (value >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

bool sane(std::uint32_t side) { return side != 0 && side <= max_probe_side; }

}  // namespace

Result<ThumbnailPlan> plan_thumbnails(std::uint32_t strip_width, std::uint32_t strip_height, std::uint32_t frame_width,
                                      std::uint32_t frame_height) {
    if (!sane(strip_width) || !sane(strip_height) || !sane(frame_width) || !sane(frame_height)) {
        return fail(make_error("bad probe size", make_error(fmt::format("strip {}x{}, frame {}x{}", strip_width,
                                                                        strip_height, frame_width, frame_height))));
    }
    const float product = static_cast<float>(strip_height) * static_cast<float>(frame_width);
    // Strip 1000 × 60 and frame 1920 × 1080: 60 × 1920 = 115200, ÷ 1080 = 106.67, so width 106;
    // count = ceil(1000 ÷ 106) = ceil(9.43) = 10.
    const std::uint32_t width = std::max<std::uint32_t>(truncate_u32(product / static_cast<float>(frame_height)), 2);
    const std::uint32_t count = truncate_u32(std::ceil(static_cast<float>(strip_width) / static_cast<float>(width)));
    return ThumbnailPlan{width, std::clamp<std::uint32_t>(count, 3, 24)};
}

std::int64_t thumbnail_time(std::uint32_t k, std::uint32_t count, std::int64_t duration) {
    if (count == 0) return 0;
    // k × duration needs up to 96 bits.
    __extension__ using Wide = __int128;
    // Three thumbnails over 10,000,000 give times 0, 3,333,333 and 6,666,666.
    return static_cast<std::int64_t>(Wide{k} * duration / count);
}

Thumbnail scale_thumbnail(std::span<const std::uint8_t> frame, std::uint32_t frame_width, std::uint32_t frame_height,
                          std::uint32_t width, std::uint32_t height) {
    Thumbnail thumbnail{std::vector<std::uint8_t>(std::size_t{width} * height * 4), width, height};
    for (std::uint32_t ty = 0; ty < height; ++ty) {
        // Integer division picks the source row the output row falls in: height 60 over 1080 rows
        // sends row 59 to 1062, so sy stays below frame_height.
        const std::uint64_t sy = std::uint64_t{ty} * frame_height / height;
        for (std::uint32_t tx = 0; tx < width; ++tx) {
            const std::uint64_t sx = std::uint64_t{tx} * frame_width / width;
            const std::uint8_t* source = frame.data() + (sy * frame_width + sx) * 4;
            std::uint8_t* out = thumbnail.pixels.data() + (std::size_t{ty} * width + tx) * 4;
            out[0] = source[0];
            out[1] = source[1];
            out[2] = source[2];
            // The source's fourth byte is never read.
            out[3] = 255;
        }
    }
    return thumbnail;
}
