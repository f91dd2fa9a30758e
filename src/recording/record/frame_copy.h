#pragma once
// The recorder's per-frame pixel work: the recorded area copied out of a mapped
// texture (and scaled down when it is larger than the video frames), and the
// downscaled GIF frame made from it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "recording/record/geometry.h"
#include "recording/record/records.h"

// A mapped texture: texture_height rows of row_pitch bytes, blue, green, red, alpha.
struct MappedFrameView {
    const std::uint8_t* data = nullptr;
    std::size_t row_pitch = 0;
    std::uint32_t texture_width = 0;
    std::uint32_t texture_height = 0;
};

// width x height x 4 bytes, byte order kept. Row i comes from texture row
// min(crop_top + i, last row), starting crop_left pixels in; columns the texture
// lacks stay zero, rows it lacks repeat its last row.
std::vector<std::uint8_t> copy_cropped_rows(const MappedFrameView& frame, std::uint32_t crop_left,
                                            std::uint32_t crop_top, std::uint32_t width, std::uint32_t height);

// The video frame of a recording: the recorded area (geometry's source size at its
// crop offset) copied as copy_cropped_rows copies it, then scaled to geometry's
// width x height when that is smaller (scale_cropped_frame).
std::vector<std::uint8_t> copy_frame_pixels(const MappedFrameView& frame, const RecordingGeometry& geometry);

// A GIF frame of size.width x size.height from a width x height frame (blue, green,
// red, alpha): nearest source pixel, no filtering; RGBA out, alpha 255.
GifFrame gif_frame_from(std::span<const std::uint8_t> bgra, std::uint32_t width, std::uint32_t height,
                        const GifSize& size);
