#pragma once
// Where the picker strip's tiles and window go: one row of tiles of equal height,
// each as wide as its preview's aspect ratio asks, centred near the bottom of the
// monitor's work area.
#include <cstdint>
#include <span>
#include <vector>

#include "core/base/handles.h"

struct PickerTileRect {
    // Client coordinates of the tile's image; positions in 64 bits so that no
    // preview, however thin, can overflow the sum.
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const PickerTileRect&, const PickerTileRect&) = default;
};

struct PickerLayout {
    std::int32_t tile_height = 0;
    std::vector<PickerTileRect> tiles;
    // The window in screen pixels.
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

struct PreviewExtent {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Tile height: the work area's width less the gaps, shared by the previews' summed
// aspect ratios, within 24..168. A tile is never wider than the work area.
PickerLayout layout_picker_strip(const Rect& work_area, std::span<const PreviewExtent> previews);

// Saturating conversion for the platform's 32-bit coordinates.
std::int32_t clamp_to_i32(std::int64_t value);
