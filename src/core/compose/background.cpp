// render_matte_background and place_capture_on_matte: the fast forms. Row bands run
// on threads; every pixel gets exactly the float operations of the plain arithmetic
// (terms that depend on one axis only are computed once per row or column), except
// that the blob fill multiplies separate horizontal and vertical exponentials, which
// moves a byte by at most one.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/base/bands.h"
#include "core/base/fresh_pages.h"
#include "core/compose/blur.h"
#include "core/compose/compose.h"
#include "core/compose/fast.h"
#include "core/compose/pixels.h"
#include "core/compose/scratch.h"

using namespace matte_pixels;

namespace {

struct Canvas {
    std::size_t width;
    std::size_t height;
    std::vector<float> fx;  // x / W per column
};

// Each fill writes columns [x0, x1) of canvas row out; shade[k] is the shadow mask at
// column x0 + k.
void gradient_span(const Canvas& c, const MatteFill::Gradient& g, std::size_t y, std::size_t x0, std::size_t x1,
                   const float* shade, std::uint8_t* out) {
    const float fy = float(y) / float(c.height);
    const float dark = 1.0f - 0.08f * fy;
    const float dr = g.to.r - g.from.r, dg = g.to.g - g.from.g, db = g.to.b - g.from.b;
    std::size_t x = x0;
    for (; x + 4 <= x1; x += 4) {
        const f4 t = (load4(&c.fx[x]) + fy) * 0.5f;
        const f4 a = load4(shade + (x - x0)) * 0.42f;
        const i4 r = darken4(to_byte4((t * dr + g.from.r) * dark * 255.0f), a);
        const i4 gg = darken4(to_byte4((t * dg + g.from.g) * dark * 255.0f), a);
        const i4 b = darken4(to_byte4((t * db + g.from.b) * dark * 255.0f), a);
        store_pixels4(out + x * 4, r, gg, b);
    }
    for (; x < x1; ++x) {
        const float t = (c.fx[x] + fy) * 0.5f;
        const float a = shade[x - x0] * 0.42f;
        const float channel[3] = {(t * dr + g.from.r) * dark * 255.0f, (t * dg + g.from.g) * dark * 255.0f,
                                  (t * db + g.from.b) * dark * 255.0f};
        for (int k = 0; k < 3; ++k) {
            std::uint8_t byte = to_byte(channel[k]);
            if (a > 0.002f) byte = to_byte(float(byte) * (1.0f - a));
            out[x * 4 + k] = byte;
        }
        out[x * 4 + 3] = 255;
    }
}

// exp(-2.2 (dx^2 + dy^2) / s^2) = exp(-2.2 dx^2 / s^2) * exp(-2.2 dy^2 / s^2): one
// exponential per column and per row instead of one per pixel.
struct BlobTerms {
    std::vector<std::vector<float>> across;  // per blob, per column
    std::vector<std::vector<float>> down;    // per blob, per row
};

BlobTerms blob_terms(const Canvas& c, const MatteFill::Blobs& f) {
    BlobTerms terms;
    const float big = float(std::max(c.width, c.height));
    for (const MatteBlob& blob : f.blobs) {
        const float spread = blob.radius * big;
        const float scale = spread * spread;
        std::vector<float> across(c.width), down(c.height);
        for (std::size_t x = 0; x < c.width; ++x) {
            const float dx = float(x) - blob.x * float(c.width);
            across[x] = std::exp(-2.2f * (dx * dx) / scale);
        }
        for (std::size_t y = 0; y < c.height; ++y) {
            const float dy = float(y) - blob.y * float(c.height);
            down[y] = std::exp(-2.2f * (dy * dy) / scale);
        }
        terms.across.push_back(std::move(across));
        terms.down.push_back(std::move(down));
    }
    return terms;
}

void blobs_span(const MatteFill::Blobs& f, const BlobTerms& terms, std::size_t y, std::size_t x0, std::size_t x1,
                const float* shade, std::uint8_t* out) {
    const std::size_t count = f.blobs.size();
    const f4 zero = {0, 0, 0, 0};
    const f4 one = {1, 1, 1, 1};
    auto unit = [&](f4 v) {
        v = v > zero ? v : zero;
        return v < one ? v : one;
    };
    std::size_t x = x0;
    for (; x + 4 <= x1; x += 4) {
        f4 r = zero + f.base.r, g = zero + f.base.g, b = zero + f.base.b;
        for (std::size_t k = 0; k < count; ++k) {
            const MatteBlob& blob = f.blobs[k];
            const f4 e = load4(&terms.across[k][x]) * terms.down[k][y];
            r += (blob.r - f.base.r) * e;
            g += (blob.g - f.base.g) * e;
            b += (blob.b - f.base.b) * e;
        }
        const f4 a = load4(shade + (x - x0)) * 0.42f;
        store_pixels4(out + x * 4, darken4(to_byte4(unit(r) * 255.0f), a), darken4(to_byte4(unit(g) * 255.0f), a),
                      darken4(to_byte4(unit(b) * 255.0f), a));
    }
    for (; x < x1; ++x) {
        float channel[3] = {f.base.r, f.base.g, f.base.b};
        for (std::size_t k = 0; k < count; ++k) {
            const MatteBlob& blob = f.blobs[k];
            const float e = terms.across[k][x] * terms.down[k][y];
            channel[0] += (blob.r - f.base.r) * e;
            channel[1] += (blob.g - f.base.g) * e;
            channel[2] += (blob.b - f.base.b) * e;
        }
        const float a = shade[x - x0] * 0.42f;
        for (int k = 0; k < 3; ++k) {
            std::uint8_t byte = to_byte(std::min(std::max(channel[k], 0.0f), 1.0f) * 255.0f);
            if (a > 0.002f) byte = to_byte(float(byte) * (1.0f - a));
            out[x * 4 + k] = byte;
        }
        out[x * 4 + 3] = 255;
    }
}

void black_span(std::size_t x0, std::size_t x1, std::uint8_t* out) {
    for (std::size_t x = x0; x < x1; ++x) {
        out[x * 4 + 0] = 0;
        out[x * 4 + 1] = 0;
        out[x * 4 + 2] = 0;
        out[x * 4 + 3] = 255;
    }
}

}  // namespace

namespace {

// Columns [first, end) of each canvas row that the fill may skip (first = end: none).
struct Holes {
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> end;
};

// Rows of the capture whose fully covered run is all opaque: place_capture_on_matte
// copies those pixels straight over the canvas.
Holes opaque_holes(const RasterImage& capture, const MatteGeometry& g, std::size_t canvas_height) {
    Holes holes{std::vector<std::uint32_t>(canvas_height, 0), std::vector<std::uint32_t>(canvas_height, 0)};
    const std::vector<float> qx = coverage_terms(capture.width, g.corner_radius);
    const std::vector<float> qy = coverage_terms(capture.height, g.corner_radius);
    const Interior inside = interior_run(qx, g.corner_radius);
    if (inside.end <= inside.first) return holes;
    for_each_band(capture.height, capture.width, [&](std::size_t j0, std::size_t j1) {
        for (std::size_t j = j0; j < j1; ++j) {
            if (qy[j] > 0.0f) continue;
            const std::uint8_t* src = capture.row(std::uint32_t(j));
            bool opaque = true;
            for (std::uint32_t i = inside.first; i < inside.end && opaque; ++i) opaque = src[i * 4 + 3] == 255;
            if (!opaque) continue;
            holes.first[g.pad_y + j] = g.pad_x + inside.first;
            holes.end[g.pad_y + j] = g.pad_x + inside.end;
        }
    });
    return holes;
}

// The unblurred mask by runs: zero around the capture's rectangle (moved down by the
// offset), its rounded-rectangle coverage inside. Columns (rows) under the capture's
// middle, where the coverage does not depend on them, form one run; every other
// column (row) of the capture is a run of its own.
void shadow_runs(RunMask& mask, const MatteGeometry& g, std::uint32_t width, std::uint32_t height, std::size_t cw,
                 std::size_t ch) {
    const float radius = g.corner_radius;
    const std::vector<float> qx = coverage_terms(width, radius);
    const std::vector<float> qy = coverage_terms(height, radius);
    // The capture pixel of each run, or -1 for a run outside the rectangle.
    auto runs = [&](std::vector<std::uint32_t>& run, std::size_t n, std::size_t offset, std::uint32_t length,
                    const std::vector<float>& q) {
        const Interior inside = interior_run(q, radius);
        std::vector<std::int64_t> reps;
        run.resize(n);
        std::size_t at = 0;
        auto start_run = [&](std::int64_t rep) { reps.push_back(rep); };
        if (offset > 0) start_run(-1);
        for (; at < offset; ++at) run[at] = std::uint32_t(reps.size() - 1);
        for (std::uint32_t i = 0; i < length; ++i, ++at) {
            const bool joins = i > inside.first && i < inside.end;  // the middle run goes on
            if (!joins) start_run(i);
            run[at] = std::uint32_t(reps.size() - 1);
        }
        if (at < n) start_run(-1);
        for (; at < n; ++at) run[at] = std::uint32_t(reps.size() - 1);
        return reps;
    };
    mask.width = cw;
    mask.height = ch;
    const std::vector<std::int64_t> columns = runs(mask.column_run, cw, g.pad_x, width, qx);
    const std::vector<std::int64_t> rows = runs(mask.row_run, ch, std::size_t(g.pad_y) + g.shadow_offset, height, qy);
    mask.column_runs = columns.size();
    mask.row_runs = rows.size();
    mask.values.resize(mask.row_runs * mask.column_runs);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        float* out = mask.values.data() + k * mask.column_runs;
        for (std::size_t c = 0; c < columns.size(); ++c)
            out[c] = rows[k] < 0 || columns[c] < 0
                         ? 0.0f
                         : coverage(qx[std::size_t(columns[c])], qy[std::size_t(rows[k])], radius);
    }
}

Result<RasterImage> render_background(std::uint32_t width, std::uint32_t height, const MatteStyle& style,
                                      const MatteParams& params, const RasterImage* cover,
                                      std::vector<std::uint8_t> storage) {
    const MatteGeometry g = matte_geometry(width, height, params);
    if (Status fits = check_matte_canvas(g); !fits) return std::unexpected(std::move(fits).error());
    const std::size_t cw = g.canvas_width;
    const std::size_t ch = g.canvas_height;
    RasterImage canvas;
    canvas.width = std::uint32_t(cw);
    canvas.height = std::uint32_t(ch);
    // Reused storage keeps its bytes (the fill overwrites them); only a part beyond
    // its old size is zeroed first.
    canvas.pixels = std::move(storage);
    resize_faulting_in_parallel(canvas.pixels, cw * ch * 4);

    // Shadow mask: the capture's coverage, moved down by the offset.
    MatteScratchLease scratch(cw * ch);
    RunMask& mask = scratch->mask;
    shadow_runs(mask, g, width, height, cw, ch);
    if (g.shadow_blur > 0) blur_run_mask(mask, scratch->spare, g.shadow_blur);
    Canvas c{cw, ch, std::vector<float>(cw)};
    for (std::size_t x = 0; x < cw; ++x) c.fx[x] = float(x) / float(cw);
    const auto* gradient = std::get_if<MatteFill::Gradient>(&style.fill.value);
    const auto* blobs = std::get_if<MatteFill::Blobs>(&style.fill.value);
    const BlobTerms terms = blobs ? blob_terms(c, *blobs) : BlobTerms{};
    auto fill_span = [&](std::size_t y, std::size_t x0, std::size_t x1, const float* shade) {
        if (x1 <= x0) return;
        std::uint8_t* out = canvas.row(std::uint32_t(y));
        if (gradient) gradient_span(c, *gradient, y, x0, x1, shade, out);
        else if (blobs) blobs_span(*blobs, terms, y, x0, x1, shade, out);
        else black_span(x0, x1, out);  // darkening black leaves it black
    };
    const Holes holes = cover ? opaque_holes(*cover, g, ch) : Holes{};
    auto fill = [&](std::size_t y, std::size_t x0, std::size_t x1, const float* shade) {
        if (!cover || holes.end[y] <= holes.first[y]) return fill_span(y, x0, x1, shade);
        const std::size_t hole_first = std::clamp<std::size_t>(holes.first[y], x0, x1);
        const std::size_t hole_end = std::clamp<std::size_t>(holes.end[y], x0, x1);
        fill_span(y, x0, hole_first, shade);
        fill_span(y, hole_end, x1, shade + (hole_end - x0));
    };
    // Rows of one run share their shadow: each band writes a run's row out once.
    for_each_band(ch, cw, [&](std::size_t y0, std::size_t y1) {
        std::unique_ptr<float[]> shade(new float[cw]);
        std::uint32_t expanded = 0;
        bool have = false;
        for (std::size_t y = y0; y < y1; ++y) {
            if (!have || mask.row_run[y] != expanded) {
                expand_mask_row(mask, y, 0, cw, shade.get());
                expanded = mask.row_run[y];
                have = true;
            }
            fill(y, 0, cw, shade.get());
        }
    });
    return canvas;
}

}  // namespace

Result<RasterImage> render_matte_background(std::uint32_t width, std::uint32_t height, const MatteStyle& style,
                                            const MatteParams& params) {
    return render_background(width, height, style, params, nullptr, {});
}

Result<RasterImage> render_matte_background_for(const RasterImage& capture, const MatteStyle& style,
                                                const MatteParams& params, std::vector<std::uint8_t> storage) {
    return render_background(capture.width, capture.height, style, params, &capture, std::move(storage));
}

void place_capture_on_matte(RasterImage& canvas, const RasterImage& capture, const MatteParams& params) {
    if (capture.empty()) return;
    const MatteGeometry g = matte_geometry(capture.width, capture.height, params);
    // A canvas that does not match the geometry gets only the pixels that lie on it.
    if (g.pad_x >= canvas.width || g.pad_y >= canvas.height) return;
    const std::uint32_t w = std::min<std::uint32_t>(capture.width, canvas.width - g.pad_x);
    const std::uint32_t h = std::min<std::uint32_t>(capture.height, canvas.height - g.pad_y);
    const float radius = g.corner_radius;
    const std::vector<float> qx = coverage_terms(capture.width, radius);
    const std::vector<float> qy = coverage_terms(capture.height, radius);
    const Interior inside = interior_run(qx, radius);

    auto blend = [](std::uint8_t* d, const std::uint8_t* s, float cov) {
        const float a = (float(s[3]) / 255.0f) * cov;
        if (!(a > 0.0f)) return;
        for (int c = 0; c < 3; ++c) d[c] = to_byte(float(d[c]) * (1.0f - a) + float(s[c]) * a);
    };
    for_each_band(h, w, [&](std::size_t j0, std::size_t j1) {
        for (std::size_t j = j0; j < j1; ++j) {
            const std::uint8_t* src = capture.row(std::uint32_t(j));
            std::uint8_t* dst = canvas.row(std::uint32_t(g.pad_y + j)) + std::size_t(g.pad_x) * 4;
            const float q = qy[j];
            std::uint32_t first = 0, end = 0;
            if (q <= 0.0f) {
                first = std::min(inside.first, w);
                end = std::min(inside.end, w);
            }
            for (std::uint32_t i = 0; i < first; ++i) blend(dst + i * 4, src + i * 4, coverage(qx[i], q, radius));
            // Full coverage: opaque runs are straight copies (a = 1 gives the capture's
            // bytes exactly, and the canvas alpha is 255 like theirs); others blend by alpha.
            std::uint32_t i = first;
            while (i < end) {
                std::uint32_t run = i;
                while (run < end && src[run * 4 + 3] == 255) ++run;
                if (run > i) {
                    std::memcpy(dst + std::size_t(i) * 4, src + std::size_t(i) * 4, std::size_t(run - i) * 4);
                    i = run;
                    continue;
                }
                blend(dst + std::size_t(i) * 4, src + std::size_t(i) * 4, 1.0f);
                ++i;
            }
            for (std::uint32_t k = end; k < w; ++k) blend(dst + k * 4, src + k * 4, coverage(qx[k], q, radius));
        }
    });
}
