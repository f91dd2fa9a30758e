#pragma once
// Style previews for the picker: the capture reduced so that its longer side is at
// most 480 pixels, composed on every matte style, one thread per style.
#include <cstdint>
#include <vector>

#include "core/base/error.h"
#include "core/base/raster.h"
#include "core/styles/styles.h"

// The longest side a preview's capture has.
inline constexpr float preview_long_side = 480.0f;

// s = min(480 / larger side, 1), in 32-bit floats.
float preview_scale(std::uint32_t width, std::uint32_t height);

struct PreviewSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PreviewSize&, const PreviewSize&) = default;
};
// The reduced capture's size for scale s: each side trunc(side * s), saturating, and
// at least 1 so that a thin strip still gives a picture.
PreviewSize reduced_preview_size(std::uint32_t width, std::uint32_t height, float scale);

// One style's preview of the reduced capture: a copy of it for the None style,
// otherwise the matte with its pixel constants scaled by s and the capture on it.
RasterImage render_style_preview(const RasterImage& reduced, const MatteStyle& style, float scale);

// One preview per style, in style order, rendered on the program's threads: the
// backgrounds while the capture is reduced, then the reduced capture on each;
// writes "timing: 6 previews in {}" with the time since the reduction ended. Does
// not fail today (the result leaves room for a failure to start work).
Result<std::vector<RasterImage>> render_previews(const RasterImage& capture, const std::vector<MatteStyle>& styles);
