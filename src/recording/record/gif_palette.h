#pragma once
// The colours of one GIF image: its palette and one palette index per pixel.
#include <cstdint>
#include <span>
#include <vector>

#include "recording/record/neuquant.h"

struct IndexedImage {
    std::vector<PaletteColor> palette;  // 1 to 256 colours; at least one for any pixel
    std::vector<std::uint8_t> indices;  // one per pixel, rows top-down
};

// Indexes an RGBA picture (alpha is not read: GIF frames here are opaque). With at
// most 256 distinct colours the palette is exactly those colours, in the order they
// first appear; otherwise it is NeuQuant's 256 colours at sample_factor and every
// pixel takes its nearest entry (no dithering).
IndexedImage index_colors(std::span<const std::uint8_t> rgba, std::uint32_t sample_factor);
// The same into image, reusing its storage.
void index_colors(std::span<const std::uint8_t> rgba, std::uint32_t sample_factor, IndexedImage& image);

// The entry of least squared distance in R, G and B; the lowest index among equals.
// The palette holds 1 to 256 colours.
std::uint8_t nearest_entry(std::span<const PaletteColor> palette, std::uint8_t r, std::uint8_t g, std::uint8_t b);
