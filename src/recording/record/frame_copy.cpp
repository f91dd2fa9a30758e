/*
 * Turns a mapped capture texture into tightly packed BGRA rows for the encoder, either by a direct
 * crop or by scaling. It also reduces such a buffer to a nearest-neighbour RGBA frame at the GIF
 * size. copy_frame_pixels chooses between the crop path and scale_cropped_frame by comparing
 * source and output sizes.
 */
#include "recording/record/frame_copy.h"

#include <algorithm>
#include <cstring>

#include "recording/record/frame_scale.h"

std::vector<std::uint8_t> copy_cropped_rows(const MappedFrameView& frame, std::uint32_t crop_left,
                                            std::uint32_t crop_top, std::uint32_t width, std::uint32_t height) {
    const std::size_t out_stride = std::size_t(width) * 4;
    std::vector<std::uint8_t> out(out_stride * height, 0);
    const std::size_t count =
        frame.texture_width < crop_left ? 0 : std::min(std::size_t(frame.texture_width - crop_left) * 4, out_stride);
    if (count == 0) return out;
    const std::uint64_t last_row = std::max<std::uint32_t>(frame.texture_height, 1) - 1;
    for (std::uint32_t i = 0; i < height; ++i) {
        // Rows past the texture's bottom repeat its last row instead of reading beyond the
        // mapping.
        const std::uint64_t row = std::min<std::uint64_t>(std::uint64_t(crop_top) + i, last_row);
        std::memcpy(out.data() + std::size_t(i) * out_stride,
                    frame.data + row * frame.row_pitch + std::size_t(crop_left) * 4, count);
    }
    return out;
}

std::vector<std::uint8_t> copy_frame_pixels(const MappedFrameView& frame, const RecordingGeometry& geometry) {
    const auto crop_left = std::uint32_t(geometry.crop_left);
    const auto crop_top = std::uint32_t(geometry.crop_top);
    if (geometry.source_width == geometry.width && geometry.source_height == geometry.height)
        return copy_cropped_rows(frame, crop_left, crop_top, std::uint32_t(geometry.width),
                                 std::uint32_t(geometry.height));
    return scale_cropped_frame(frame, crop_left, crop_top, std::uint32_t(geometry.source_width),
                               std::uint32_t(geometry.source_height), std::uint32_t(geometry.width),
                               std::uint32_t(geometry.height));
}

GifFrame gif_frame_from(std::span<const std::uint8_t> bgra, std::uint32_t width, std::uint32_t height,
                        const GifSize& size) {
    GifFrame gif;
    gif.width = size.width;
    gif.height = size.height;
    gif.pixels.resize(std::size_t(size.width) * size.height * 4);
    // Source columns once per frame; rows as they come.
    std::vector<std::uint32_t> columns(size.width);
    for (std::uint32_t x = 0; x < size.width; ++x)
        columns[x] = std::min(saturating_u32(float(x) / size.scale), width - 1);
    std::uint8_t* out = gif.pixels.data();
    for (std::uint32_t y = 0; y < size.height; ++y) {
        const std::uint32_t source_row = std::min(saturating_u32(float(y) / size.scale), height - 1);
        const std::uint8_t* row = bgra.data() + std::size_t(source_row) * width * 4;
        for (std::uint32_t x = 0; x < size.width; ++x) {
            const std::uint8_t* p = row + std::size_t(columns[x]) * 4;
            // Swaps BGRA to RGBA and forces alpha opaque.
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
            out[3] = 255;
            out += 4;
        }
    }
    return gif;
}
