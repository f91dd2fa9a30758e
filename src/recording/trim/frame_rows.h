#pragma once
// A decoded frame as the source reader locks it, copied into a top-down 32-bit
// frame: RGB32 rows in either direction, or NV12 converted to blue, green, red.
#include <cstdint>
#include <span>
#include <vector>

#include "core/base/error.h"

// The format the source reader delivers frames in. Windows converts to RGB32 as
// asked; a reader that cannot (Wine's) gives NV12.
enum class FrameFormat : std::uint8_t { Rgb32, Nv12 };

// A locked frame buffer's shape. stride: bytes a row, negative for a bottom-up
// RGB32 frame; an NV12 frame is always top-down and |stride| is used.
struct FrameLayout {
    FrameFormat format = FrameFormat::Rgb32;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t stride = 0;
};

// The bytes a buffer of this layout must hold: height rows at |stride| (the last row
// only width × 4 bytes), or for NV12 the Y plane of height rows and the UV plane of
// (height + 1) ÷ 2 rows after it. 64-bit, so no size wraps.
std::uint64_t frame_bytes_needed(const FrameLayout& layout);

// An out_width × out_height × 4 frame (blue, green, red, fourth byte 255 for NV12
// and as decoded for RGB32; rows top-down), all zero first, then min(height,
// out_height) rows of min(width, out_width) pixels from buffer. RGB32: top-down row
// y is buffer row y for a stride of 0 or more, row height − 1 − y for a negative
// one, each at row × |stride|. NV12: BT.601 limited range. A buffer shorter than
// frame_bytes_needed is refused with "short frame buffer", as is a stride narrower
// than a row.
Result<std::vector<std::uint8_t>> copy_frame_rows(std::span<const std::uint8_t> buffer, const FrameLayout& layout,
                                                  std::uint32_t out_width, std::uint32_t out_height);
