#include "recording/trim/frame_rows.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

std::uint64_t row_pitch(const FrameLayout& layout) {
    return static_cast<std::uint64_t>(std::llabs(static_cast<long long>(layout.stride)));
}

std::uint64_t row_bytes(const FrameLayout& layout) {
    return layout.format == FrameFormat::Rgb32 ? std::uint64_t{layout.width} * 4 : layout.width;
}

std::uint8_t clamp_byte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// BT.601, limited range, in 8.8 fixed point: the matrix H.264 encoders use unless
// told otherwise.
void yuv_to_bgrx(int y, int u, int v, std::uint8_t* out) {
    const int c = (y - 16) * 298;
    const int d = u - 128;
    const int e = v - 128;
    out[0] = clamp_byte((c + 516 * d + 128) >> 8);
    out[1] = clamp_byte((c - 100 * d - 208 * e + 128) >> 8);
    out[2] = clamp_byte((c + 409 * e + 128) >> 8);
    out[3] = 255;
}

}  // namespace

std::uint64_t frame_bytes_needed(const FrameLayout& layout) {
    if (layout.width == 0 || layout.height == 0) return 0;
    const std::uint64_t pitch = row_pitch(layout);
    const std::uint64_t last = row_bytes(layout);
    if (layout.format == FrameFormat::Rgb32) return (layout.height - 1) * pitch + last;
    const std::uint64_t uv_rows = (std::uint64_t{layout.height} + 1) / 2;
    // The last UV row holds a U and a V byte for every pair of columns.
    const std::uint64_t uv_last = (std::uint64_t{layout.width} + 1) / 2 * 2;
    return layout.height * pitch + (uv_rows - 1) * pitch + uv_last;
}

Result<std::vector<std::uint8_t>> copy_frame_rows(std::span<const std::uint8_t> buffer, const FrameLayout& layout,
                                                  std::uint32_t out_width, std::uint32_t out_height) {
    const std::uint64_t pitch = row_pitch(layout);
    const bool narrow = layout.format == FrameFormat::Rgb32 ? pitch < row_bytes(layout)
                                                             : pitch < (std::uint64_t{layout.width} + 1) / 2 * 2;
    if (narrow || buffer.size() < frame_bytes_needed(layout)) {
        return fail(make_error("short frame buffer", make_error(fmt::format("{} bytes for {}x{} at stride {}", buffer.size(),
                                                                           layout.width, layout.height, layout.stride))));
    }
    std::vector<std::uint8_t> frame(std::size_t{out_width} * out_height * 4, 0);
    const std::uint32_t rows = std::min(layout.height, out_height);
    const std::uint32_t columns = std::min(layout.width, out_width);
    const std::uint8_t* data = buffer.data();
    for (std::uint32_t y = 0; y < rows; ++y) {
        std::uint8_t* out = frame.data() + std::size_t{y} * out_width * 4;
        if (layout.format == FrameFormat::Rgb32) {
            const std::uint64_t row = layout.stride >= 0 ? y : layout.height - 1 - y;
            std::memcpy(out, data + row * pitch, std::size_t{columns} * 4);
            continue;
        }
        const std::uint8_t* luma = data + y * pitch;
        const std::uint8_t* chroma = data + layout.height * pitch + (y / 2) * pitch;
        for (std::uint32_t x = 0; x < columns; ++x) {
            const std::size_t pair = std::size_t{x} / 2 * 2;
            yuv_to_bgrx(luma[x], chroma[pair], chroma[pair + 1], out + std::size_t{x} * 4);
        }
    }
    return frame;
}
