#pragma once
// RasterImage: the program's picture in memory. R, G, B, A bytes, rows top-down,
// tightly packed (stride = width * 4). A picture whose byte count differs from
// width * height * 4 is never made: build one with blank_raster or raster_from_pixels.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/base/error.h"

struct RasterImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;

    std::size_t stride() const { return std::size_t(width) * 4; }
    std::uint8_t* row(std::uint32_t y) { return pixels.data() + std::size_t(y) * stride(); }
    const std::uint8_t* row(std::uint32_t y) const { return pixels.data() + std::size_t(y) * stride(); }
    bool empty() const { return width == 0 || height == 0; }
    friend bool operator==(const RasterImage&, const RasterImage&) = default;
};

// A zero-filled (transparent black) picture.
RasterImage blank_raster(std::uint32_t width, std::uint32_t height);
// Takes ownership of pixels; fails with "assemble image" when the byte count is wrong.
Result<RasterImage> raster_from_pixels(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels);
