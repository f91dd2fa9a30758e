#pragma once
// Small synthetic pictures for the pixel tests.
#include <array>
#include <cstdint>
#include <cstring>
#include <random>

#include "core/base/raster.h"

// Random bytes from a fixed seed; alpha 255 everywhere when opaque.
inline RasterImage noise(std::uint32_t w, std::uint32_t h, unsigned seed, bool opaque) {
    RasterImage image = blank_raster(w, h);
    std::mt19937 rng(seed);
    for (std::size_t k = 0; k < image.pixels.size(); ++k)
        image.pixels[k] = (opaque && k % 4 == 3) ? 255 : std::uint8_t(rng() & 0xFF);
    return image;
}

// Every pixel the same RGBA value.
inline RasterImage solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> rgba) {
    RasterImage image = blank_raster(w, h);
    for (std::size_t k = 0; k < image.pixels.size(); k += 4) std::memcpy(&image.pixels[k], rgba.data(), 4);
    return image;
}
