/*
 * Copies the picture inside a locked decoder buffer into a zeroed, top-down 4-byte-per-pixel
 * frame. frame_bytes_needed and the checks at the top of copy_frame_rows bound every read the copy
 * loop makes, using the layout alone. picture_area, pitched_layout and contiguous_pitch turn a
 * decoded media type, with a lock's pitch or length, into such a layout. RGB32 rows are copied
 * whole, flipped for a negative stride. NV12 pixels are converted one at a time, and each pair of
 * columns shares one U and one V byte from the UV row of its pair of rows.
 */
#include "recording/trim/frame_rows.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

std::uint64_t row_pitch(const FrameLayout& layout) {
    return static_cast<std::uint64_t>(std::llabs(static_cast<long long>(layout.stride)));
}

// For example, top 8, height 1080 and buffer_height 0 give 1088 rows.
std::uint64_t buffer_rows(const FrameLayout& layout) {
    if (layout.buffer_height != 0) return layout.buffer_height;
    return std::uint64_t{layout.top} + layout.height;
}

// Bytes from a row's start to the end of the picture's part of it: RGB32 pixels, or
// for NV12 the UV row, which holds a U and a V byte for every pair of columns.
std::uint64_t row_reach(const FrameLayout& layout) {
    const std::uint64_t right = std::uint64_t{layout.left} + layout.width;
    if (layout.format == FrameFormat::Rgb32) return right * 4;
    // For NV12 with left 0 and width 5, right is 5, giving (4 / 2) × 2 + 2 = 6 bytes, which reach
    // the U and V of the third pair of columns. Callers check width first, since right − 1 needs
    // right ≥ 1.
    return (right - 1) / 2 * 2 + 2;
}

// The buffer row that holds upright row r.
std::uint64_t memory_row(const FrameLayout& layout, std::uint64_t r) {
    if (layout.format == FrameFormat::Nv12 || layout.stride >= 0) return r;
    // For example, with 1088 buffer rows and a negative stride, upright row 0 is buffer row 1087.
    return buffer_rows(layout) - 1 - r;
}

std::uint8_t clamp_byte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// BT.601, limited range, in 8.8 fixed point: the matrix H.264 encoders use unless
// told otherwise.
void yuv_to_bgrx(int y, int u, int v, std::uint8_t* out) {
    // Y 235 with U = V = 128 gives c = 219 × 298 = 65262, and (65262 + 128) >> 8 = 255 in all
    // three channels (white). Y 16 gives 0 (black).
    const int c = (y - 16) * 298;
    const int d = u - 128;
    const int e = v - 128;
    out[0] = clamp_byte((c + 516 * d + 128) >> 8);
    out[1] = clamp_byte((c - 100 * d - 208 * e + 128) >> 8);
    out[2] = clamp_byte((c + 409 * e + 128) >> 8);
    out[3] = 255;
}

std::uint32_t minimum_pitch(const DecodedVideoType& type) {
    // NV12's Y rows hold one byte per column.
    return type.format == FrameFormat::Rgb32 ? type.frame_width * 4 : type.frame_width;
}

}  // namespace

std::uint64_t frame_bytes_needed(const FrameLayout& layout) {
    // An empty picture needs no bytes, and this also keeps last from wrapping below zero.
    if (layout.width == 0 || layout.height == 0) return 0;
    const std::uint64_t pitch = row_pitch(layout);
    const std::uint64_t first = layout.top;
    const std::uint64_t last = first + layout.height - 1;
    if (layout.format == FrameFormat::Rgb32) {
        // The row that lies furthest into memory is the later of the picture's two end rows, which
        // one depending on the stride's sign.
        const std::uint64_t lowest = std::max(memory_row(layout, first), memory_row(layout, last));
        return lowest * pitch + row_reach(layout);
    }
    // The whole Y plane, then last / 2 UV rows at the same pitch, then the reach of the last UV
    // row. For example, 1088 rows at pitch 1920 with last 1079 gives 1088 × 1920 + 539 × 1920 +
    // reach.
    return buffer_rows(layout) * pitch + last / 2 * pitch + row_reach(layout);
}

Result<std::vector<std::uint8_t>> copy_frame_rows(std::span<const std::uint8_t> buffer, const FrameLayout& layout,
                                                  std::uint32_t out_width, std::uint32_t out_height) {
    const std::uint64_t pitch = row_pitch(layout);
    // A row shorter than the picture's reach would make each row's copy run into the next row.
    const bool narrow = layout.width != 0 && pitch < row_reach(layout);
    const bool below = std::uint64_t{layout.top} + layout.height > buffer_rows(layout);
    if (narrow || below || buffer.size() < frame_bytes_needed(layout)) {
        return fail(make_error("short frame buffer",
                               make_error(fmt::format("{} bytes for {}x{} at ({}, {}) of {} rows at stride {}",
                                                      buffer.size(), layout.width, layout.height, layout.left,
                                                      layout.top, buffer_rows(layout), layout.stride))));
    }
    // Starts all zero, so any output beyond the picture, or beyond out_width by out_height, stays
    // zero in all four bytes.
    std::vector<std::uint8_t> frame(std::size_t{out_width} * out_height * 4, 0);
    const std::uint32_t rows = std::min(layout.height, out_height);
    const std::uint32_t columns = std::min(layout.width, out_width);
    const std::uint8_t* data = buffer.data();
    // The UV plane starts right after buffer_rows Y rows at the same pitch, whether or not the
    // picture fills those rows.
    const std::uint8_t* uv_plane = data + buffer_rows(layout) * pitch;
    for (std::uint32_t y = 0; y < rows; ++y) {
        std::uint8_t* out = frame.data() + std::size_t{y} * out_width * 4;
        const std::uint64_t row = std::uint64_t{layout.top} + y;
        if (layout.format == FrameFormat::Rgb32) {
            std::memcpy(out, data + memory_row(layout, row) * pitch + std::uint64_t{layout.left} * 4,
                        std::size_t{columns} * 4);
            continue;
        }
        const std::uint8_t* luma = data + row * pitch;
        // Rows 2k and 2k + 1 share UV row k.
        const std::uint8_t* chroma = uv_plane + row / 2 * pitch;
        for (std::uint32_t x = 0; x < columns; ++x) {
            const std::size_t column = std::size_t{layout.left} + x;
            const std::size_t pair = column / 2 * 2;
            yuv_to_bgrx(luma[column], chroma[pair], chroma[pair + 1], out + std::size_t{x} * 4);
        }
    }
    return frame;
}

VideoArea picture_area(const DecodedVideoType& type) {
    // Clamped to INT32_MAX so that the signed fields never turn negative.
    const VideoArea whole{0, 0, static_cast<std::int32_t>(std::min<std::uint32_t>(type.frame_width, INT32_MAX)),
                          static_cast<std::int32_t>(std::min<std::uint32_t>(type.frame_height, INT32_MAX))};
    if (!type.aperture) return whole;
    const VideoArea& a = *type.aperture;
    // The sums are done in 64 bits, so a large left plus width cannot wrap and pass the check.
    const bool inside = a.left >= 0 && a.top >= 0 && a.width > 0 && a.height > 0 &&
                        std::int64_t{a.left} + a.width <= type.frame_width &&
                        std::int64_t{a.top} + a.height <= type.frame_height;
    return inside ? a : whole;
}

FrameLayout pitched_layout(const DecodedVideoType& type, std::int32_t pitch) {
    const VideoArea picture = picture_area(type);
    return {
        type.format,       static_cast<std::uint32_t>(picture.width), static_cast<std::uint32_t>(picture.height), pitch,
        type.frame_height, static_cast<std::uint32_t>(picture.left),  static_cast<std::uint32_t>(picture.top)};
}

std::int32_t contiguous_pitch(const DecodedVideoType& type, std::uint64_t length) {
    const std::uint32_t minimum = minimum_pitch(type);
    // The default stride is returned as given, sign included, without the minimum check that
    // applies below.
    if (type.default_stride) return *type.default_stride;
    const std::uint64_t height = type.frame_height;
    // NV12 adds a UV row for each two rows, rounded up: a height of 1080 gives 1620 rows, and 1081
    // gives 1622.
    const std::uint64_t rows = type.format == FrameFormat::Rgb32 ? height : height + (height + 1) / 2;
    // For example, RGB32 at a width of 1920 and height 1080 with a length of 1080 × 7680 gives a
    // pitch of 7680, which passes the minimum of 7680.
    if (rows != 0 && length % rows == 0) {
        const std::uint64_t pitch = length / rows;
        if (pitch >= minimum && pitch <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            return static_cast<std::int32_t>(pitch);
    }
    // When the length gives no whole pitch that holds a row, rows are taken as packed at their
    // minimum width.
    return static_cast<std::int32_t>(std::min<std::uint32_t>(minimum, INT32_MAX));
}
