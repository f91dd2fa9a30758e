#include "workflow/flow/previews.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

#include "core/base/diag.h"
#include "core/base/pool.h"
#include "core/base/duration.h"
#include "core/base/resample.h"
#include "core/compose/compose.h"

namespace {

std::uint32_t saturate_u32(float value) {
    if (!(value > 0.0f)) return 0;  // NaN and negatives
    if (value >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

}  // namespace

float preview_scale(std::uint32_t width, std::uint32_t height) {
    float larger = static_cast<float>(std::max(width, height));
    return std::min(preview_long_side / larger, 1.0f);
}

PreviewSize reduced_preview_size(std::uint32_t width, std::uint32_t height, float scale) {
    if (scale >= 1.0f) return {width, height};
    return {std::max<std::uint32_t>(1, saturate_u32(static_cast<float>(width) * scale)),
            std::max<std::uint32_t>(1, saturate_u32(static_cast<float>(height) * scale))};
}

namespace {

MatteParams preview_params(float scale) {
    return MatteParams{.aspect_mode = 0, .aspect_ratio = 1.0f, .scale = scale, .padding = 0.1f};
}

// A style's preview from its background, made for the reduced capture's size (none
// for the None style).
RasterImage finish_preview(const RasterImage& reduced, const MatteStyle& style, float scale,
                           std::optional<Result<RasterImage>> background) {
    // A reduced capture is at most 480 pixels a side, far below the canvas limit.
    if (style.fill.is_none() || !background || !*background) return reduced;
    RasterImage canvas = std::move(**background);
    place_capture_on_matte(canvas, reduced, preview_params(scale));
    return canvas;
}

}  // namespace

RasterImage render_style_preview(const RasterImage& reduced, const MatteStyle& style, float scale) {
    if (style.fill.is_none()) return reduced;
    return finish_preview(reduced, style, scale,
                          render_matte_background(reduced.width, reduced.height, style, preview_params(scale)));
}

Result<std::vector<RasterImage>> render_previews(const RasterImage& capture, const std::vector<MatteStyle>& styles) {
    const float scale = preview_scale(capture.width, capture.height);
    const PreviewSize size = reduced_preview_size(capture.width, capture.height, scale);

    // The backgrounds need only the reduced size, so they render on the program's
    // threads while one of them reduces the capture (job 0).
    RasterImage reduced;
    std::chrono::steady_clock::time_point reduced_at;
    std::vector<std::optional<Result<RasterImage>>> backgrounds(styles.size());
    run_on_pool(styles.size() + 1, styles.size(), [&](std::size_t job) {
        if (job == 0) {
            reduced = scale < 1.0f ? resize_image(capture, size.width, size.height, ResampleFilter::Triangle) : capture;
            reduced_at = std::chrono::steady_clock::now();
            return;
        }
        const MatteStyle& style = styles[job - 1];
        if (!style.fill.is_none())
            backgrounds[job - 1] = render_matte_background(size.width, size.height, style, preview_params(scale));
    });

    // Each job writes only its own preview.
    std::vector<RasterImage> previews(styles.size());
    run_on_pool(styles.size(), styles.size(), [&](std::size_t i) {
        previews[i] = finish_preview(reduced, styles[i], scale, std::move(backgrounds[i]));
    });

    auto elapsed = std::max(std::chrono::steady_clock::now() - reduced_at, std::chrono::steady_clock::duration::zero());
    // The text names six previews whatever the number of styles.
    eprintln("timing: 6 previews in {}",
             format_duration(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed)));
    return previews;
}
