#pragma once
// The recorder's sizes, fixed when a recording starts: the frame pool's size, the
// even encode size of every video frame, where the recorded area starts inside the
// captured texture, and the size of the GIF frames.
#include <cstdint>
#include <optional>

#include "core/base/handles.h"

struct RecordingGeometry {
    // The capture item's size, each side at least 2.
    std::int32_t pool_width = 2;
    std::int32_t pool_height = 2;
    // Even, each at least 2: the size of every video frame.
    std::int32_t width = 2;
    std::int32_t height = 2;
    // Where the recorded area starts inside the texture; (0, 0) for a window.
    std::int32_t crop_left = 0;
    std::int32_t crop_top = 0;
    friend bool operator==(const RecordingGeometry&, const RecordingGeometry&) = default;
};

// item_width x item_height is the capture item's size. region is the recorded
// rectangle relative to its monitor (absent for a window).
RecordingGeometry recording_geometry(std::int32_t item_width, std::int32_t item_height,
                                     const std::optional<Rect>& region);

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
