#pragma once
// The recorder's sizes, fixed when a recording starts: the frame pool's size, the
// even size of the recorded area and of every video frame (smaller when the area is
// beyond what Windows' H.264 decoder reads), where the recorded area starts inside
// the captured texture, and the size of the GIF frames.
#include <cstdint>
#include <optional>

#include "core/base/handles.h"

struct RecordingGeometry {
    // The capture item's size, each side at least 2.
    std::int32_t pool_width = 2;
    std::int32_t pool_height = 2;
    // Even, each at least 2: the size of every video frame, of the MP4 stream and
    // what the GIF frames are made from.
    std::int32_t width = 2;
    std::int32_t height = 2;
    // Where the recorded area starts inside the texture; (0, 0) for a window.
    std::int32_t crop_left = 0;
    std::int32_t crop_top = 0;
    // The recorded area's even size, taken from the texture at the crop offset and
    // scaled down to width x height when it differs.
    std::int32_t source_width = width;
    std::int32_t source_height = height;
    friend bool operator==(const RecordingGeometry&, const RecordingGeometry&) = default;
};

// item_width x item_height is the capture item's size. region is the recorded
// rectangle relative to its monitor (absent for a window).
RecordingGeometry recording_geometry(std::int32_t item_width, std::int32_t item_height,
                                     const std::optional<Rect>& region);

struct FrameSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const FrameSize&, const FrameSize&) = default;
};

// What Windows' H.264 decoder reads (and so our probe and trim, and players built on
// it): sides up to 4096 and at most 36,864 macroblocks of 16 x 16.
inline constexpr std::int32_t decoder_max_side = 4096;
inline constexpr std::int64_t decoder_max_macroblocks = 36'864;

// The video frame size for an even encode size of at least 2 x 2: unchanged within
// the decoder's limits; otherwise the largest even width that, with the height in
// proportion (rounded down to even, at least 2), keeps both sides and the
// macroblock count within them.
FrameSize decodable_frame_size(std::int32_t width, std::int32_t height);

// A region in virtual-screen pixels made relative to its monitor's rectangle.
Rect region_on_monitor(const Rect& region, const Rect& monitor);

struct GifSize {
    // min(480 / width, 1), in single precision.
    float scale = 1.0f;
    std::uint32_t width = 2;
    std::uint32_t height = 2;
    friend bool operator==(const GifSize&, const GifSize&) = default;
};

// A float as an unsigned 32-bit integer, saturating; negative and NaN give 0.
std::uint32_t saturating_u32(float value);

// The GIF frames' size for an encode size: at most 480 wide, even, each side at
// least 2.
GifSize gif_size(std::int32_t width, std::int32_t height);
