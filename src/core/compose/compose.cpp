#include "core/compose/compose.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/base/resample.h"
#include "core/compose/fast.h"
#include "core/compose/scratch.h"

namespace {

// Float to unsigned 32-bit toward zero, saturating; negative and NaN give 0.
std::uint32_t truncate_u32(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 4294967296.0f) return UINT32_MAX;
    return std::uint32_t(value);
}

}  // namespace

MatteGeometry matte_geometry(std::uint32_t width, std::uint32_t height, const MatteParams& params) {
    const float s = params.scale;
    MatteGeometry g;
    const float area = float(std::uint64_t(width) * std::uint64_t(height));
    const float p = std::max(std::min(std::max(std::sqrt(area) * params.padding, 24.0f * s), 400.0f * s), 4.0f);
    g.padding_px = truncate_u32(p);
    g.pad_x = g.padding_px;
    g.pad_y = g.padding_px;
    if (params.aspect_mode == 1) {
        const float w0 = float(std::uint64_t(width) + 2 * std::uint64_t(g.padding_px));
        const float h0 = float(std::uint64_t(height) + 2 * std::uint64_t(g.padding_px));
        const float r = params.aspect_ratio;
        // Only one axis grows; each sum saturates rather than wraps.
        if (r > w0 / h0) {
            const std::uint64_t extra = truncate_u32(std::max((r * h0 - w0) * 0.5f, 0.0f));
            g.pad_x = std::uint32_t(std::min<std::uint64_t>(g.padding_px + extra, UINT32_MAX));
        } else {
            const std::uint64_t extra = truncate_u32(std::max((w0 / r - h0) * 0.5f, 0.0f));
            g.pad_y = std::uint32_t(std::min<std::uint64_t>(g.padding_px + extra, UINT32_MAX));
        }
    }
    g.canvas_width = std::uint64_t(width) + 2 * std::uint64_t(g.pad_x);
    g.canvas_height = std::uint64_t(height) + 2 * std::uint64_t(g.pad_y);
    const float radius =
        std::max(std::min(std::max(float(std::max(width, height)) * 0.012f, 10.0f * s), 28.0f * s), 2.0f);
    // A radius above half the smaller side would eat a small capture (and its shadow).
    g.corner_radius = std::min(radius, float(std::min(width, height)) * 0.5f);
    const float pf = float(g.padding_px);
    g.shadow_blur = truncate_u32(std::min(pf * 0.38f, 120.0f * s));
    g.shadow_offset = truncate_u32(pf * 0.16f);
    return g;
}

float rounded_rect_coverage(std::uint32_t width, std::uint32_t height, float radius, std::uint32_t i, std::uint32_t j) {
    const float half_w = float(width) * 0.5f;
    const float half_h = float(height) * 0.5f;
    const float qx = std::fabs(float(i) + 0.5f - half_w) + (radius - half_w);
    const float qy = std::fabs(float(j) + 0.5f - half_h) + (radius - half_h);
    const float d = (qx > 0.0f && qy > 0.0f) ? std::sqrt(qx * qx + qy * qy) : std::max(qx, qy);
    return std::min(std::max(radius - d + 0.5f, 0.0f), 1.0f);
}

std::uint32_t matte_export_scale(std::uint32_t width, std::uint32_t height, std::uint32_t export_scale) {
    if (std::max(width, height) > 1599 || export_scale == 0) return 1;
    return std::min<std::uint32_t>(export_scale, 4);
}

Status check_matte_canvas(const MatteGeometry& geometry) {
    // Each side is at least 8 (twice the minimum padding), so a side above the limit
    // alone means too many pixels, and the product below cannot overflow.
    const std::uint64_t w = geometry.canvas_width;
    const std::uint64_t h = geometry.canvas_height;
    if (w > max_matte_canvas_pixels || h > max_matte_canvas_pixels || w * h > max_matte_canvas_pixels)
        return fail(fmt::format("image too large: {}x{}", w, h));
    return {};
}

Result<RasterImage> compose_matte(const RasterImage& capture, const MatteStyle& style, float padding,
                                  std::int32_t aspect_mode, std::uint32_t export_scale) {
    return compose_matte_reusing({}, capture, style, padding, aspect_mode, export_scale);
}

Result<RasterImage> compose_matte_reusing(std::vector<std::uint8_t> storage, const RasterImage& capture,
                                          const MatteStyle& style, float padding, std::int32_t aspect_mode,
                                          std::uint32_t export_scale) {
    if (style.fill.is_none()) return capture;
    const std::uint32_t s = matte_export_scale(capture.width, capture.height, export_scale);
    // Below 1600 a side times 4 stays far inside 32 bits.
    const std::uint32_t width = capture.width * s;
    const std::uint32_t height = capture.height * s;
    const MatteParams params{aspect_mode, 1.0f, float(s), padding};
    // Refuse an oversized canvas before the upscale allocates anything.
    if (Status fits = check_matte_canvas(matte_geometry(width, height, params)); !fits)
        return std::unexpected(std::move(fits).error());
    // The upscaled capture lives only for this call; its memory is kept for the next.
    std::optional<MatteScratchLease> upscale_scratch;
    RasterImage upscaled;
    if (s > 1) {
        upscale_scratch.emplace(std::size_t(width) * height);
        upscaled =
            resize_image(capture, width, height, ResampleFilter::Lanczos3, std::move((*upscale_scratch)->upscaled));
    }
    const RasterImage& image = s > 1 ? upscaled : capture;
    // The background skips what the opaque capture replaces; placing it fills that in.
    Result<RasterImage> canvas = render_matte_background_for(image, style, params, std::move(storage));
    if (canvas) place_capture_on_matte(*canvas, image, params);
    if (upscale_scratch) (*upscale_scratch)->upscaled = std::move(upscaled.pixels);
    return canvas;
}
