#pragma once
// Matte composition: a capture placed on a matte with padding, an optional fixed
// aspect ratio, a soft drop shadow and anti-aliased rounded corners.
// Two stages (render_matte_background, place_capture_on_matte) that previews and the
// tweak editor call directly, and compose_matte, the full-size entry point with the
// export upscale. All functions are safe to call from several threads at once.
#include <cstdint>
#include <vector>

#include "core/base/error.h"
#include "core/base/raster.h"
#include "core/styles/styles.h"

struct MatteParams {
    std::int32_t aspect_mode = 0;  // 1: widen the canvas to aspect_ratio; else free
    float aspect_ratio = 1.0f;     // width / height in mode 1
    float scale = 1.0f;            // pixel scale of the matte's fixed constants (> 0)
    float padding = 0.1f;          // fraction of the square root of the capture's area
};

struct MatteGeometry {
    std::uint32_t padding_px = 0;  // p, the base padding
    std::uint32_t pad_x = 0;       // left and right padding: the capture's left edge
    std::uint32_t pad_y = 0;       // top and bottom padding: the capture's top edge
    // 64-bit so that a huge canvas is reported, never wrapped.
    std::uint64_t canvas_width = 0;
    std::uint64_t canvas_height = 0;
    float corner_radius = 0;  // limited to half the capture's smaller side
    std::uint32_t shadow_blur = 0;
    std::uint32_t shadow_offset = 0;
    friend bool operator==(const MatteGeometry&, const MatteGeometry&) = default;
};

// The largest canvas composition makes, in pixels (about 12 bytes of work a pixel).
inline constexpr std::uint64_t max_matte_canvas_pixels = std::uint64_t(1) << 28;

// Where a capture of width x height lies on its canvas, and the canvas's size.
MatteGeometry matte_geometry(std::uint32_t width, std::uint32_t height, const MatteParams& params);

// Anti-aliased coverage (0..1) of pixel (i, j) of a width x height rectangle with
// rounded corners of the given radius, measured at the pixel's centre.
float rounded_rect_coverage(std::uint32_t width, std::uint32_t height, float radius, std::uint32_t i, std::uint32_t j);

// The upscale compose_matte applies to a capture of this size: 1 when the larger side
// is 1600 or more or export_scale is 0, else min(export_scale, 4).
std::uint32_t matte_export_scale(std::uint32_t width, std::uint32_t height, std::uint32_t export_scale);

// Fails with "image too large: {W}x{H}" when the canvas has more than
// max_matte_canvas_pixels pixels. Pure arithmetic; nothing is allocated.
Status check_matte_canvas(const MatteGeometry& geometry);

// The opaque canvas for a capture of this size: the style's fill darkened by the
// capture-shaped shadow. Fails only when the canvas is too large (checked first).
// A None fill gives a black background.
Result<RasterImage> render_matte_background(std::uint32_t width, std::uint32_t height, const MatteStyle& style,
                                            const MatteParams& params);

// Draws the capture with rounded corners onto a canvas made by render_matte_background
// for the capture's size and the same params. Canvas alpha stays 255. Writes outside
// a mismatched canvas are clipped.
void place_capture_on_matte(RasterImage& canvas, const RasterImage& capture, const MatteParams& params);

// The full-size composition used for saving and copying. A None style returns the
// capture unchanged. Captures whose larger side is below 1600 are first upscaled by
// min(export_scale, 4) with Lanczos-3 (export_scale 0 acts as 1).
Result<RasterImage> compose_matte(const RasterImage& capture, const MatteStyle& style, float padding,
                                  std::int32_t aspect_mode, std::uint32_t export_scale);
// compose_matte with the canvas made in storage's memory (moved in: say the pixels of
// a picture composed before and no longer needed), so a caller that composes again
// and again touches no fresh pages for it. The same picture as compose_matte.
Result<RasterImage> compose_matte_reusing(std::vector<std::uint8_t> storage, const RasterImage& capture,
                                          const MatteStyle& style, float padding, std::int32_t aspect_mode,
                                          std::uint32_t export_scale);
