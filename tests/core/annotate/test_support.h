/*
 * Builds solid-colour test rasters and reads single pixels back, treating each pixel as four bytes
 * that are copied and returned in the caller's order.
 */
#pragma once
// Small pictures for the annotation tests.
#include <array>
#include <cstdint>

#include "core/base/raster.h"

inline RasterImage filled_raster(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 4> rgba) {
    RasterImage image = blank_raster(width, height);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4)
        for (std::size_t c = 0; c < 4; ++c) image.pixels[i + c] = rgba[c];
    return image;
}

inline std::array<std::uint8_t, 4> pixel_at(const RasterImage& image, std::uint32_t x, std::uint32_t y) {
    // Steps x four-byte pixels from the start of row y; x is widened to size_t first so the
    // product cannot wrap in 32 bits.
    const std::uint8_t* p = image.row(y) + std::size_t(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

using Rgba = std::array<std::uint8_t, 4>;
