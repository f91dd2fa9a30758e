#include "workflow/tweak/export.h"

#include <algorithm>

#include "core/base/resample.h"
#include "core/compose/compose.h"
#include "workflow/tweak/tables.h"

namespace {

MatteParams export_params(const TweakState& state, std::uint32_t scale) {
    const AspectChoice& choice = chosen_aspect(state);
    return {.aspect_mode = choice.aspect_mode,
            .aspect_ratio = choice.aspect_ratio,
            .scale = float(scale),
            .padding = state.padding};
}

}  // namespace

std::uint32_t tweak_export_scale(const TweakState& state, const Config& config) {
    if (chosen_style(state).fill.is_none()) return 1;
    return matte_export_scale(state.capture.width, state.capture.height, config.export_scale);
}

Result<RasterImage> render_export(const TweakState& state, const Config& config, const TextRasterizer& rasterize_text) {
    const MatteStyle& style = chosen_style(state);
    const std::uint32_t f = tweak_export_scale(state, config);
    // The scale is 1 from a side of 1600 on, so these products stay far below 2^32.
    const std::uint32_t width = state.capture.width * f, height = state.capture.height * f;
    const MatteParams params = export_params(state, f);
    if (!style.fill.is_none()) {
        // Refuse an oversized canvas before the upscaled copy is made.
        if (Status fits = check_matte_canvas(matte_geometry(width, height, params)); !fits) {
            return std::unexpected(std::move(fits).error());
        }
    }
    RasterImage base = f > 1 ? resize_image(state.capture, width, height, ResampleFilter::Lanczos3) : state.capture;
    // On the capture itself, before the matte: the edges cut the annotations off and
    // the rounded corners round them.
    draw_annotations(base, state.annotations, float(f), 0.0f, 0.0f, std::nullopt, rasterize_text);
    if (style.fill.is_none()) return base;
    Result<RasterImage> canvas = render_matte_background(base.width, base.height, style, params);
    if (!canvas) return canvas;
    place_capture_on_matte(*canvas, base, params);
    return canvas;
}
