#include "workflow/flow/previews.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <system_error>
#include <thread>

#include "core/base/diag.h"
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

RasterImage render_style_preview(const RasterImage& reduced, const MatteStyle& style, float scale) {
    if (style.fill.is_none()) return reduced;
    MatteParams params{.aspect_mode = 0, .aspect_ratio = 1.0f, .scale = scale, .padding = 0.1f};
    Result<RasterImage> canvas = render_matte_background(reduced.width, reduced.height, style, params);
    // A reduced capture is at most 480 pixels a side, far below the canvas limit.
    if (!canvas) return reduced;
    place_capture_on_matte(*canvas, reduced, params);
    return std::move(*canvas);
}

Result<std::vector<RasterImage>> render_previews(const RasterImage& capture,
                                                 const std::vector<MatteStyle>& styles) {
    float scale = preview_scale(capture.width, capture.height);
    PreviewSize size = reduced_preview_size(capture.width, capture.height, scale);
    RasterImage reduced = scale < 1.0f
                              ? resize_image(capture, size.width, size.height, ResampleFilter::Triangle)
                              : capture;

    auto started = std::chrono::steady_clock::now();
    std::vector<RasterImage> previews(styles.size());
    std::vector<std::thread> threads;
    threads.reserve(styles.size());
    bool started_all = true;
    for (std::size_t i = 0; i < styles.size(); ++i) {
        try {
            threads.emplace_back([&, i] { previews[i] = render_style_preview(reduced, styles[i], scale); });
        } catch (const std::system_error&) {
            started_all = false;
            break;
        }
    }
    // Joined in style order; each thread wrote only its own slot.
    for (std::thread& thread : threads) thread.join();
    if (!started_all) return fail("start preview thread");

    auto elapsed = std::max(std::chrono::steady_clock::now() - started,
                            std::chrono::steady_clock::duration::zero());
    // The text names six previews whatever the number of styles.
    eprintln("timing: 6 previews in {}",
             format_duration(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed)));
    return previews;
}
