#pragma once
// Turning a mapped capture frame into a RasterImage: the crop to the texture, the
// row copy by pitch and the blue-red swap. Plain logic, shared by the capture
// engine and the GDI stand-in.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/base/error.h"
#include "core/base/raster.h"

struct FrameCrop {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const FrameCrop&, const FrameCrop&) = default;
};

// The frame's content size (signed, as the capture service reports it) clamped to
// at least 1 x 1 and at most the texture: the content can be smaller than the
// texture after the window shrank, and 0 x 0 for a window with nothing to show.
FrameCrop crop_frame(std::int32_t content_width, std::int32_t content_height, std::uint32_t texture_width,
                     std::uint32_t texture_height);

// Copies height rows of width * 4 bytes out of mapped memory whose rows start
// row_pitch bytes apart, into a tightly packed buffer. mapped must hold at least
// (height - 1) * row_pitch + width * 4 bytes.
std::vector<std::uint8_t> copy_frame_rows(const std::uint8_t* mapped, std::size_t row_pitch, std::uint32_t width,
                                          std::uint32_t height);

// Blue-green-red-alpha pixels become red-green-blue-alpha in place; alpha stays.
void swap_blue_red(std::span<std::uint8_t> pixels);

// Crop, row copy, swap and assembly in one: the picture of a mapped BGRA texture.
Result<RasterImage> image_from_mapped_frame(const std::uint8_t* mapped, std::size_t row_pitch, FrameCrop crop);
