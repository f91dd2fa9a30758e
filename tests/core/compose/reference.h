/*
 * Composes a capture onto a styled matte. compose_matte picks an upscale factor and resamples the
 * capture, then render_matte_background paints the fill over the whole canvas, adds a blurred and
 * offset rounded-rectangle shadow, and darkens the fill under it. place_capture_on_matte then
 * blends the capture over that canvas at the padding offset. Placement has to come after the
 * background, because it blends into the bytes already on the canvas. Both steps get their
 * placement and radius from matte_geometry, so they line up only when both are given the same size
 * and params.
 */
#pragma once
// The matte composition written as plainly as the arithmetic reads: one pixel at a
// time, one line at a time, no threads, no shortcuts. Tests compare the fast code in
// src/core against it byte for byte (blob fills within one); the benchmarks time it.
// Its export upscale is the plain resampler of resample_reference.h.
// Header-only so that the benchmark executable can use it as well.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/base/resample.h"
#include "core/base/resample_reference.h"
#include "core/compose/compose.h"

namespace reference {

// Clamps to 0..255, then truncates rather than rounds: 244.8 becomes 244.
inline std::uint8_t to_byte(float value) {
    const float clamped = std::min(std::max(value, 0.0f), 255.0f);
    return std::uint8_t(clamped);
}

inline float coverage(std::uint32_t w, std::uint32_t h, float radius, std::uint32_t i, std::uint32_t j) {
    const float qx = std::fabs(float(i) + 0.5f - float(w) * 0.5f) + (radius - float(w) * 0.5f);
    const float qy = std::fabs(float(j) + 0.5f - float(h) * 0.5f) + (radius - float(h) * 0.5f);
    float d;
    // When either q is negative the centre is beside a straight edge, so d is the larger q.
    if (qx > 0.0f && qy > 0.0f) d = std::sqrt(qx * qx + qy * qy);
    else d = std::max(qx, qy);
    return std::min(std::max(radius - d + 0.5f, 0.0f), 1.0f);
}

// One line of n values, read and written with a stride.
inline void box_blur_line(const float* v, float* out, std::size_t n, std::size_t stride, std::size_t r) {
    auto at = [&](std::size_t i) { return v[i * stride]; };
    // The r copies of the first value stand in for positions -r..-1.
    float sum = at(0) * float(r);
    for (std::size_t k = 0; k <= std::min(r, n - 1); ++k) sum += at(k);
    const float reciprocal = 1.0f / float(2 * r + 1);
    for (std::size_t i = 0; i < n; ++i) {
        out[i * stride] = sum * reciprocal;
        const std::size_t enter = std::min(i + r + 1, n - 1);
        const std::size_t leave = i >= r ? i - r : 0;
        sum += at(enter) - at(leave);
    }
}

inline RasterImage render_matte_background(std::uint32_t w, std::uint32_t h, const MatteStyle& style,
                                           const MatteParams& params) {
    const MatteGeometry g = matte_geometry(w, h, params);
    const std::size_t W = g.canvas_width;
    const std::size_t H = g.canvas_height;
    RasterImage canvas = blank_raster(std::uint32_t(W), std::uint32_t(H));

    for (std::size_t y = 0; y < H; ++y) {
        for (std::size_t x = 0; x < W; ++x) {
            const float fy = float(y) / float(H);
            const float fx = float(x) / float(W);
            float c[3] = {0, 0, 0};
            if (const auto* gr = std::get_if<MatteFill::Gradient>(&style.fill.value)) {
                // The gradient runs diagonally. The factor 1 - 0.08 * fy dims it toward the
                // bottom, so row 9 of 18 gives 255 * 0.96 = 244.8.
                const float t = (fx + fy) * 0.5f;
                const float from[3] = {gr->from.r, gr->from.g, gr->from.b};
                const float to[3] = {gr->to.r, gr->to.g, gr->to.b};
                for (int k = 0; k < 3; ++k) c[k] = (t * (to[k] - from[k]) + from[k]) * (1.0f - 0.08f * fy);
            } else if (const auto* bl = std::get_if<MatteFill::Blobs>(&style.fill.value)) {
                const float base[3] = {bl->base.r, bl->base.g, bl->base.b};
                for (int k = 0; k < 3; ++k) c[k] = base[k];
                // Each blob pulls the base colour toward its own colour with a Gaussian falloff.
                // The spread is scaled by the canvas's longer side, and the sum is clamped
                // afterwards.
                for (const MatteBlob& blob : bl->blobs) {
                    const float dx = float(x) - blob.x * float(W);
                    const float dy = float(y) - blob.y * float(H);
                    const float spread = blob.radius * float(std::max(W, H));
                    const float e = std::exp(-2.2f * (dx * dx + dy * dy) / (spread * spread));
                    const float colour[3] = {blob.r, blob.g, blob.b};
                    for (int k = 0; k < 3; ++k) c[k] += (colour[k] - base[k]) * e;
                }
                for (int k = 0; k < 3; ++k) c[k] = std::min(std::max(c[k], 0.0f), 1.0f);
            }
            std::uint8_t* px = canvas.pixels.data() + (y * W + x) * 4;
            for (int k = 0; k < 3; ++k) px[k] = to_byte(c[k] * 255.0f);
            px[3] = 255;
        }
    }

    // The shadow mask covers the whole canvas. The capture's coverage is written at the padding
    // offset, moved down by shadow_offset.
    std::vector<float> mask(W * H, 0.0f);
    for (std::uint32_t j = 0; j < h; ++j)
        for (std::uint32_t i = 0; i < w; ++i)
            mask[(std::size_t(g.pad_y) + g.shadow_offset + j) * W + g.pad_x + i] =
                coverage(w, h, g.corner_radius, i, j);

    if (g.shadow_blur > 0) {
        std::vector<float> scratch(W * H);
        // Each pass blurs rows into scratch and then columns back into mask, so mask holds the
        // result once all three passes are done.
        for (int pass = 0; pass < 3; ++pass) {
            for (std::size_t y = 0; y < H; ++y)
                box_blur_line(mask.data() + y * W, scratch.data() + y * W, W, 1, g.shadow_blur);
            for (std::size_t x = 0; x < W; ++x) box_blur_line(scratch.data() + x, mask.data() + x, H, W, g.shadow_blur);
        }
    }

    for (std::size_t k = 0; k < W * H; ++k) {
        // At full coverage the fill is darkened by 42 %: 244 * 0.58 = 141.52, which becomes 141.
        // Pixels with a at or below 0.002 keep their bytes.
        const float a = mask[k] * 0.42f;
        if (a > 0.002f)
            for (int c = 0; c < 3; ++c)
                canvas.pixels[k * 4 + c] = to_byte(float(canvas.pixels[k * 4 + c]) * (1.0f - a));
    }
    return canvas;
}

inline void place_capture_on_matte(RasterImage& canvas, const RasterImage& capture, const MatteParams& params) {
    const MatteGeometry g = matte_geometry(capture.width, capture.height, params);
    for (std::uint32_t j = 0; j < capture.height; ++j) {
        for (std::uint32_t i = 0; i < capture.width; ++i) {
            const std::uint8_t* s = capture.pixels.data() + (std::size_t(j) * capture.width + i) * 4;
            // The blend weight is the capture's alpha times its corner coverage. Pixels with zero
            // weight are left alone, so a transparent capture leaves the background unchanged.
            const float a = (float(s[3]) / 255.0f) * coverage(capture.width, capture.height, g.corner_radius, i, j);
            if (a > 0.0f) {
                std::uint8_t* d = canvas.pixels.data() + ((std::size_t(g.pad_y) + j) * canvas.width + g.pad_x + i) * 4;
                for (int c = 0; c < 3; ++c) d[c] = to_byte(float(d[c]) * (1.0f - a) + float(s[c]) * a);
            }
        }
    }
}

inline RasterImage compose_matte(const RasterImage& capture, const MatteStyle& style, float padding,
                                 std::int32_t aspect_mode, std::uint32_t export_scale) {
    // The None fill returns the capture unchanged, whatever the padding or scale.
    if (std::holds_alternative<MatteFill::None>(style.fill.value)) return capture;
    std::uint32_t s = 1;
    // The capture is upscaled only when its longer side is at most 1599 and export_scale is
    // non-zero, with the factor capped at 4. So 40x30 at 7 gives 4, and 1600x10 gives 1.
    if (std::max(capture.width, capture.height) <= 1599 && export_scale != 0) s = std::min(export_scale, 4u);
    const RasterImage image =
        s > 1 ? reference::resize_image(capture, capture.width * s, capture.height * s, ResampleFilter::Lanczos3)
              : capture;
    // Passing s as the scale makes every geometry constant grow along with the upscaled capture.
    const MatteParams params{aspect_mode, 1.0f, float(s), padding};
    RasterImage canvas = reference::render_matte_background(image.width, image.height, style, params);
    reference::place_capture_on_matte(canvas, image, params);
    return canvas;
}

}  // namespace reference
