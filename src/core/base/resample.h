#pragma once
// The image resampler: separable two-pass resizing of a RasterImage with one of the
// three filters the program uses. Colours are weighted by alpha (premultiplied while
// filtering), results are rounded and clamped, so a picture that is opaque everywhere
// stays exactly opaque (alpha 255). Sizes are computed in 64 bits.
#include <cstdint>
#include <vector>

#include "core/base/raster.h"

// Stored nowhere; the order is only for readability.
enum class ResampleFilter : std::uint8_t {
    Triangle,    // support 1: cheap, used for previews and tiles
    CatmullRom,  // cubic, support 2 (B = 0, C = 0.5)
    Lanczos3,    // windowed sinc, support 3: used for upscaling exports and icons
};

// The picture resized to width x height; never fails. A target width or height of 0
// gives an empty picture, an empty source a transparent one of the target size, and
// the source's own size an exact copy.
RasterImage resize_image(const RasterImage& source, std::uint32_t width, std::uint32_t height, ResampleFilter filter);
// The same picture made in reused memory: storage's bytes hold no meaning and are
// all overwritten, so a capture resized on every call faults no fresh pages.
RasterImage resize_image(const RasterImage& source, std::uint32_t width, std::uint32_t height, ResampleFilter filter,
                         std::vector<std::uint8_t> storage);
