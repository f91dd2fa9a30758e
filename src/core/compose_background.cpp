// render_matte_background and place_capture_on_matte: the fast forms. Row bands run
// on threads; every pixel gets exactly the float operations of the plain arithmetic
// (precomputed per column or per row where they do not depend on the other axis).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/compose.h"
#include "core/compose_blur.h"
#include "core/compose_threads.h"

namespace {

// The second argument given to for_each_band by each of the three row loops in this file.
constexpr std::size_t min_rows_per_band = 32;

// Clamp to 0..255 and truncate toward zero (NaN gives 0).
inline std::uint8_t to_byte(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return std::uint8_t(int(value));
}

// Callers apply this only when a > 0.002. For example, byte 200 and a = 0.42 give 200 * 0.58 =
// 116.
inline std::uint8_t darken(std::uint8_t byte, float a) {
    return to_byte(float(byte) * (1.0f - a));
}

// The rounded-rectangle coverage split by axis: q[i] = |i + 0.5 - n/2| + (R - n/2).
std::vector<float> coverage_terms(std::uint32_t n, float radius) {
    std::vector<float> q(n);
    const float half = float(n) * 0.5f;
    for (std::uint32_t i = 0; i < n; ++i) q[i] = std::fabs(float(i) + 0.5f - half) + (radius - half);
    return q;
}

// When both terms are positive, d is the distance from the corner arc's centre, so the pixel lies
// in a corner square. Otherwise d is the distance past the nearer straight edge. With R = 3, qx =
// qy = 2.5 gives d ≈ 3.54 and coverage 0, while qx = qy = -1.5 gives 5, clamped to 1.
inline float coverage(float qx, float qy, float radius) {
    const float d = (qx > 0.0f && qy > 0.0f) ? std::sqrt(qx * qx + qy * qy) : std::max(qx, qy);
    return std::min(std::max(radius - d + 0.5f, 0.0f), 1.0f);
}

// Fills one canvas row with the style's colours and darkens it by the shadow row.
struct RowFiller {
    const MatteFill& fill;
    std::size_t width;
    std::size_t height;
    std::vector<float> fx;  // x / W per column

    // t runs from 0 at the top-left toward 1 at the bottom-right, and dark dims rows by up to 8%
    // toward the bottom. For the middle pixel, fx = fy = 0.5 gives t = 0.5 and dark = 0.96. The
    // shadow's alpha is the blurred mask scaled by 0.42.
    void gradient(const MatteFill::Gradient& g, std::size_t y, const float* shade, std::uint8_t* out) const {
        const float fy = float(y) / float(height);
        const float dark = 1.0f - 0.08f * fy;
        const float dr = g.to.r - g.from.r, dg = g.to.g - g.from.g, db = g.to.b - g.from.b;
        for (std::size_t x = 0; x < width; ++x) {
            const float t = (fx[x] + fy) * 0.5f;
            std::uint8_t r = to_byte((t * dr + g.from.r) * dark * 255.0f);
            std::uint8_t gg = to_byte((t * dg + g.from.g) * dark * 255.0f);
            std::uint8_t b = to_byte((t * db + g.from.b) * dark * 255.0f);
            const float a = shade[x] * 0.42f;
            if (a > 0.002f) {
                r = darken(r, a);
                gg = darken(gg, a);
                b = darken(b, a);
            }
            out[x * 4 + 0] = r;
            out[x * 4 + 1] = gg;
            out[x * 4 + 2] = b;
            out[x * 4 + 3] = 255;
        }
    }

    // Each blob adds (blob - base) * e to the base colour, with e = exp(-2.2 * distance² / (radius
    // * larger side)²). At a distance of one spread, e = exp(-2.2) ≈ 0.11. The per-row dy² and
    // spread² are computed once per row, and dx² comes in precomputed per column.
    void blobs(const MatteFill::Blobs& f, const std::vector<std::vector<float>>& dx2, std::size_t y,
               const float* shade, std::uint8_t* out) const {
        const float big = float(std::max(width, height));
        const std::size_t count = f.blobs.size();
        std::vector<float> dy2(count);
        std::vector<float> scale(count);
        for (std::size_t k = 0; k < count; ++k) {
            const float dy = float(y) - f.blobs[k].y * float(height);
            dy2[k] = dy * dy;
            const float spread = f.blobs[k].radius * big;
            scale[k] = spread * spread;
        }
        for (std::size_t x = 0; x < width; ++x) {
            float r = f.base.r, g = f.base.g, b = f.base.b;
            for (std::size_t k = 0; k < count; ++k) {
                const MatteBlob& blob = f.blobs[k];
                const float e = std::exp(-2.2f * (dx2[k][x] + dy2[k]) / scale[k]);
                r += (blob.r - f.base.r) * e;
                g += (blob.g - f.base.g) * e;
                b += (blob.b - f.base.b) * e;
            }
            std::uint8_t br = to_byte(std::min(std::max(r, 0.0f), 1.0f) * 255.0f);
            std::uint8_t bg = to_byte(std::min(std::max(g, 0.0f), 1.0f) * 255.0f);
            std::uint8_t bb = to_byte(std::min(std::max(b, 0.0f), 1.0f) * 255.0f);
            const float a = shade[x] * 0.42f;
            if (a > 0.002f) {
                br = darken(br, a);
                bg = darken(bg, a);
                bb = darken(bb, a);
            }
            out[x * 4 + 0] = br;
            out[x * 4 + 1] = bg;
            out[x * 4 + 2] = bb;
            out[x * 4 + 3] = 255;
        }
    }

    // The shade is not read: darkening black would leave every channel at 0 anyway.
    void black(std::size_t, const float* shade, std::uint8_t* out) const {
        (void)shade;
        for (std::size_t x = 0; x < width; ++x) {
            out[x * 4 + 0] = 0;
            out[x * 4 + 1] = 0;
            out[x * 4 + 2] = 0;
            out[x * 4 + 3] = 255;
        }
    }
};

}  // namespace

// The size check comes before any allocation, so an oversized canvas fails without touching
// memory.
Result<RasterImage> render_matte_background(std::uint32_t width, std::uint32_t height,
                                            const MatteStyle& style, const MatteParams& params) {
    const MatteGeometry g = matte_geometry(width, height, params);
    if (Status fits = check_matte_canvas(g); !fits) return std::unexpected(std::move(fits).error());
    const std::size_t cw = g.canvas_width;
    const std::size_t ch = g.canvas_height;
    RasterImage canvas;
    canvas.width = std::uint32_t(cw);
    canvas.height = std::uint32_t(ch);
    // Every row is overwritten by the filler below, and every alpha byte ends at 255.
    canvas.pixels.resize(cw * ch * 4);

    // Shadow mask: the capture's coverage, moved down by the offset.
    std::unique_ptr<float[]> mask(new float[cw * ch]);
    // The shadow keeps the capture's columns but starts shadow_offset rows lower. For example,
    // pad_y 40 and offset 6 give rows 46 to 46 + height - 1.
    const std::size_t top = std::size_t(g.pad_y) + g.shadow_offset;
    const std::vector<float> qx = coverage_terms(width, g.corner_radius);
    const std::vector<float> qy = coverage_terms(height, g.corner_radius);
    for_each_band(ch, min_rows_per_band, [&](std::size_t y0, std::size_t y1) {
        for (std::size_t y = y0; y < y1; ++y) {
            float* row = mask.get() + y * cw;
            // The array from new float[] is uninitialised, so each row is zeroed first. Rows and
            // columns outside the moved capture stay 0.
            std::fill(row, row + cw, 0.0f);
            if (y < top || y >= top + height) continue;
            float* span = row + g.pad_x;
            const float q = qy[y - top];
            for (std::uint32_t i = 0; i < width; ++i) span[i] = coverage(qx[i], q, g.corner_radius);
        }
    });
    // A blur radius of 0 leaves the mask as hard-edged coverage.
    if (g.shadow_blur > 0) {
        std::unique_ptr<float[]> scratch(new float[cw * ch]);
        blur_shadow_mask(mask.get(), scratch.get(), cw, ch, g.shadow_blur);
    }

    RowFiller filler{style.fill, cw, ch, std::vector<float>(cw)};
    for (std::size_t x = 0; x < cw; ++x) filler.fx[x] = float(x) / float(cw);
    // Holds one row of squared horizontal distances per blob, shared read-only by all threads.
    std::vector<std::vector<float>> dx2;
    const auto* blobs = std::get_if<MatteFill::Blobs>(&style.fill.value);
    if (blobs) {
        for (const MatteBlob& blob : blobs->blobs) {
            std::vector<float> column(cw);
            for (std::size_t x = 0; x < cw; ++x) {
                const float dx = float(x) - blob.x * float(cw);
                column[x] = dx * dx;
            }
            dx2.push_back(std::move(column));
        }
    }
    // Each band writes only its own canvas rows and reads the mask, filler and dx2 without
    // changing them.
    for_each_band(ch, min_rows_per_band, [&](std::size_t y0, std::size_t y1) {
        for (std::size_t y = y0; y < y1; ++y) {
            const float* shade = mask.get() + y * cw;
            std::uint8_t* out = canvas.row(std::uint32_t(y));
            if (const auto* gradient = std::get_if<MatteFill::Gradient>(&style.fill.value))
                filler.gradient(*gradient, y, shade, out);
            else if (blobs)
                filler.blobs(*blobs, dx2, y, shade, out);
            else
                filler.black(y, shade, out);
        }
    });
    return canvas;
}

// The geometry is recomputed from the capture's size and params, so it matches the canvas only
// when render_matte_background got the same size and params.
void place_capture_on_matte(RasterImage& canvas, const RasterImage& capture, const MatteParams& params) {
    if (capture.empty()) return;
    const MatteGeometry g = matte_geometry(capture.width, capture.height, params);
    // A canvas that does not match the geometry gets only the pixels that lie on it.
    if (g.pad_x >= canvas.width || g.pad_y >= canvas.height) return;
    // Example: canvas width 100, pad_x 20 and capture width 120 give w = 80; the columns past the
    // canvas are dropped.
    const std::uint32_t w = std::min<std::uint32_t>(capture.width, canvas.width - g.pad_x);
    const std::uint32_t h = std::min<std::uint32_t>(capture.height, canvas.height - g.pad_y);
    const float radius = g.corner_radius;
    // The terms span the full capture, so clipped pixels keep the coverage they would have had on
    // a matching canvas.
    const std::vector<float> qx = coverage_terms(capture.width, radius);
    const std::vector<float> qy = coverage_terms(capture.height, radius);
    for_each_band(h, min_rows_per_band, [&](std::size_t j0, std::size_t j1) {
        for (std::size_t j = j0; j < j1; ++j) {
            const std::uint8_t* src = capture.row(std::uint32_t(j));
            std::uint8_t* dst = canvas.row(std::uint32_t(g.pad_y + j)) + std::size_t(g.pad_x) * 4;
            const float q = qy[j];
            for (std::uint32_t i = 0; i < w; ++i) {
                const std::uint8_t* s = src + std::size_t(i) * 4;
                std::uint8_t* d = dst + std::size_t(i) * 4;
                const float cov = coverage(qx[i], q, radius);
                // With a fully covered, opaque pixel, the canvas byte is not read, which is what
                // lets the background skip these pixels.
                if (cov == 1.0f && s[3] == 255) {
                    // a = 1: canvas * 0 + capture * 1 is the capture's byte exactly.
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                    continue;
                }
                // Example: alpha 128 and coverage 0.5 give a ≈ 0.251.
                const float a = (float(s[3]) / 255.0f) * cov;
                // An a of 0, or NaN, leaves the background pixel as it is.
                if (!(a > 0.0f)) continue;
                const float keep = 1.0f - a;
                // Only colour channels are blended; the canvas alpha stays 255.
                for (int c = 0; c < 3; ++c) d[c] = to_byte(float(d[c]) * keep + float(s[c]) * a);
            }
        }
    });
}
