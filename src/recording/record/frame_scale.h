#pragma once
// The recorder's scaler for areas larger than Windows' H.264 decoder reads: a
// Triangle filter with the weights of the general resampler (core/base/resample.h),
// fixed to what the recorder needs (BGRA frames, shrinking, every frame the same
// sizes), in integer arithmetic on the program's thread pool. It matches the general
// resampler on opaque frames within 1 per channel.
#include <cstdint>
#include <vector>

#include "recording/record/frame_copy.h"

// The recorded area of a mapped texture, source_width x source_height at the crop
// offset and taken as copy_cropped_rows takes it (columns the texture lacks are
// zero, rows it lacks repeat its last row), scaled to width x height: width x
// height x 4 bytes in the texture's byte order. All four channels are filtered
// alike, alpha too, without weighting the colours by it: the encoder ignores alpha,
// and the black it shows for missing columns is what their edge fades to.
std::vector<std::uint8_t> scale_cropped_frame(const MappedFrameView& frame, std::uint32_t crop_left,
                                              std::uint32_t crop_top, std::uint32_t source_width,
                                              std::uint32_t source_height, std::uint32_t width, std::uint32_t height);
