/*
 * Turns a mapped capture texture into an RGBA RasterImage. crop_frame clamps the frame's reported
 * content size to the texture. copy_frame_rows packs the cropped rows tightly and leaves out any
 * row-pitch padding. swap_blue_red reorders BGRA to RGBA in place. image_from_mapped_frame runs
 * these steps in that order.
 */
#include "core/capture/frame.h"

#include <algorithm>
#include <cstring>
#include <bit>
#include <utility>

FrameCrop crop_frame(std::int32_t content_width, std::int32_t content_height, std::uint32_t texture_width,
                     std::uint32_t texture_height) {
    auto clamp = [](std::int32_t content, std::uint32_t texture) {
        // Content 0 or negative becomes 1, and content 1920 on a 1600-wide texture becomes 1600,
        // so the crop is never empty and never reaches past the texture.
        return std::min(std::uint32_t(std::max(content, std::int32_t{1})), texture);
    };
    return {clamp(content_width, texture_width), clamp(content_height, texture_height)};
}

std::vector<std::uint8_t> copy_frame_rows(const std::uint8_t* mapped, std::size_t row_pitch, std::uint32_t width,
                                          std::uint32_t height) {
    // For a width of 100 each packed row holds 400 bytes, while row_pitch may be larger, for
    // example 512; the extra bytes of each source row are skipped.
    const std::size_t row_bytes = std::size_t(width) * 4;
    std::vector<std::uint8_t> pixels(row_bytes * height);
    for (std::uint32_t y = 0; y < height; ++y)
        std::memcpy(pixels.data() + y * row_bytes, mapped + y * row_pitch, row_bytes);
    return pixels;
}

// The word shuffle in swap_blue_red depends on little-endian byte order.
static_assert(std::endian::native == std::endian::little);

void swap_blue_red(std::span<std::uint8_t> pixels) {
    // Whole pixels as little-endian words 0xAARRGGBB -> 0xAABBGGRR: the compiler
    // turns this into vector shuffles, where a byte swap per pixel stays scalar.
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        std::uint32_t word;
        std::memcpy(&word, pixels.data() + i, 4);
        // Bytes B=10 G=20 R=30 A=40 (hex) load as 0x40302010 and become 0x40102030, which is
        // stored as 30 20 10 40, that is R G B A. A trailing group of fewer than 4 bytes is left
        // as it is.
        word = (word & 0xFF00FF00u) | ((word >> 16) & 0xFFu) | ((word & 0xFFu) << 16);
        std::memcpy(pixels.data() + i, &word, 4);
    }
}

Result<RasterImage> image_from_mapped_frame(const std::uint8_t* mapped, std::size_t row_pitch, FrameCrop crop) {
    std::vector<std::uint8_t> pixels = copy_frame_rows(mapped, row_pitch, crop.width, crop.height);
    swap_blue_red(pixels);
    return raster_from_pixels(crop.width, crop.height, std::move(pixels));
}
