#pragma once
// The overlay's two prepared copies of the frozen canvas, as 32-bit top-down
// device-independent bitmap rows: B, G, R and a fourth byte of 255. Every channel
// goes through a 256-entry table, entry v = trunc(min(255, max(0, v * f))) in
// single precision: the dimmed copy uses f = 0.42 (255 becomes 107), the bright
// copy f = 1.0 (the canvas unchanged). The canvas alpha is not carried over.
#include <array>
#include <cstdint>

#include "core/base/raster.h"

inline constexpr float overlay_dim_factor = 0.42f;

using ShadeTable = std::array<std::uint8_t, 256>;
ShadeTable make_shade_table(float factor);

// One copy through the table of `factor`, pixel by pixel: the plain reading of
// the rule, kept as the yardstick for the fast path.
void shade_copy_reference(const RasterImage& canvas, float factor, std::uint8_t* out_bgrx);

// Both copies in one pass over the canvas. Each output holds width * height * 4 bytes.
void make_shaded_copies(const RasterImage& canvas, std::uint8_t* dim_bgrx, std::uint8_t* bright_bgrx);
