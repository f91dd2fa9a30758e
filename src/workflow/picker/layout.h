#pragma once
// Where the picker strip's tiles and window go: one row of tiles of equal height,
// each as wide as its preview's aspect ratio asks, centred near the bottom of the
// monitor's work area. Each tile stands in a slot wide enough for its label, and the
// strip is wide enough for the footer, so that a tall capture's narrow tiles leave
// no text cut.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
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

// A tile's column: its image centred in it, its label across it, the pointer's
// target. As wide as the image, or as the label when that is wider.
struct PickerSlot {
    std::int64_t x = 0;  // client coordinates
    std::int32_t width = 0;
    friend bool operator==(const PickerSlot&, const PickerSlot&) = default;
};

struct PickerLayout {
    std::int32_t tile_height = 0;
    std::vector<PickerTileRect> tiles;
    std::vector<PickerSlot> slots;  // one per tile
    // The footer line, in client coordinates: the strip less 16 px at either end.
    Rect footer;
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

// The footer line, fixed whatever the number of tiles.
inline constexpr std::u16string_view picker_footer_text =
    u"\u2713 copied \u2014 1\u20137 or click to switch   \u00b7   T tweak   \u00b7   C copy text   \u00b7   "
    u"P pin   \u00b7   E edit   \u00b7   PrtScn snip again   \u00b7   Esc";

// A text's width in pixels, drawn in the picker's label or footer font.
enum class PickerFont : std::uint8_t { Label, Footer };
using PickerMeasure = std::function<std::int32_t(PickerFont font, std::u16string_view text)>;

// Tile height: the work area's width less the gaps, shared by the previews' summed
// aspect ratios, within 24..168. A tile is never wider than the work area. Each
// slot is as wide as its tile's image or its label (labels[i], measured), whichever
// is wider; the strip is as wide as its slots, or as the footer and 16 px either
// side when that is wider but never wider than the work area less 16 px, and the
// slots are centred in it. Without a measurer no text widens anything.
PickerLayout layout_picker_strip(const Rect& work_area, std::span<const PreviewExtent> previews,
                                 std::span<const std::u16string> labels = {}, const PickerMeasure& measure = {});

// Saturating conversion for the platform's 32-bit coordinates.
std::int32_t clamp_to_i32(std::int64_t value);
