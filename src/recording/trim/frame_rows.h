#pragma once
// A decoded frame as the source reader locks it, copied into a top-down 32-bit
// frame: RGB32 rows in either direction, or NV12 converted to blue, green, red. The
// decoder's buffer may be larger than the picture (sizes padded to 16, rows padded
// to an alignment), so the layout says where the picture lies in it.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/base/error.h"

// The format the source reader delivers frames in. Windows converts to RGB32 as
// asked; a reader that cannot (Wine's) gives NV12.
enum class FrameFormat : std::uint8_t { Rgb32, Nv12 };

// A locked frame buffer's shape, and the picture in it.
// - stride: bytes a row, negative for a bottom-up RGB32 frame; an NV12 frame is
//   always top-down and |stride| is used.
// - width, height: the picture's size.
// - buffer_height: the rows the buffer holds (of the Y plane for NV12: its UV plane
//   starts after them); 0 means top + height, a buffer as tall as the picture.
// - left, top: the picture's first column and row, counted from the top-left of the
//   upright frame.
struct FrameLayout {
    FrameFormat format = FrameFormat::Rgb32;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t stride = 0;
    std::uint32_t buffer_height = 0;
    std::uint32_t left = 0;
    std::uint32_t top = 0;
};

// The bytes a buffer of this layout must hold to reach the picture's last byte: for
// RGB32 up to the end of the picture's last row in memory, for NV12 the whole Y
// plane of buffer_height rows and the UV plane after it down to the picture's last
// UV row. 64-bit, so no size wraps.
std::uint64_t frame_bytes_needed(const FrameLayout& layout);

// An out_width × out_height × 4 frame (blue, green, red, fourth byte 255 for NV12
// and as decoded for RGB32; rows top-down), all zero first, then min(height,
// out_height) rows of min(width, out_width) pixels of the picture. RGB32: upright
// row r is buffer row r for a stride of 0 or more, row buffer_height − 1 − r for a
// negative one, each at row × |stride|. NV12: BT.601 limited range. A buffer shorter
// than frame_bytes_needed is refused with "short frame buffer", as is a stride
// narrower than the picture's rows and a picture that reaches below the buffer.
Result<std::vector<std::uint8_t>> copy_frame_rows(std::span<const std::uint8_t> buffer, const FrameLayout& layout,
                                                  std::uint32_t out_width, std::uint32_t out_height);

// A rectangle of a frame in pixels, as a media type's aperture gives it.
struct VideoArea {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const VideoArea&, const VideoArea&) = default;
};

// A decoded video type as the reader describes it: the frame size of its buffers
// (padded, perhaps, beyond the picture), the default stride and the minimum display
// aperture where the type has them.
struct DecodedVideoType {
    FrameFormat format = FrameFormat::Rgb32;
    std::uint32_t frame_width = 0;
    std::uint32_t frame_height = 0;
    std::optional<std::int32_t> default_stride;
    std::optional<VideoArea> aperture;
};

// The picture of a frame of this type: the aperture when it is not empty and lies
// whole inside the frame, else the whole frame.
VideoArea picture_area(const DecodedVideoType& type);

// The layout of a buffer of this type whose rows are pitch bytes apart, as a 2-D
// buffer's lock gives it.
FrameLayout pitched_layout(const DecodedVideoType& type, std::int32_t pitch);

// The row pitch of a buffer of this type locked as length contiguous bytes: the
// type's default stride; without one, the pitch that length gives for frame_height
// rows (for NV12 with its UV plane of (frame_height + 1) ÷ 2 rows) where it divides
// exactly and holds a row; else the width's own, width × 4 or width.
std::int32_t contiguous_pitch(const DecodedVideoType& type, std::uint64_t length);
