#include "core/annotate_raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

namespace {

// An inclusive range of rows or columns, already inside the picture; empty when lo > hi.
struct Span {
    std::int64_t lo = 0;
    std::int64_t hi = -1;
    bool empty() const { return lo > hi; }
};

// Narrows [lo, hi] (inclusive) to 0..limit - 1.
Span inside(std::int64_t lo, std::int64_t hi, std::uint32_t limit) {
    return {std::max<std::int64_t>(lo, 0), std::min<std::int64_t>(hi, std::int64_t(limit) - 1)};
}

std::uint8_t mix(std::uint8_t byte, std::uint8_t colour, float a) {
    float v = float(byte) * (1.0f - a) + float(colour) * a;
    return std::uint8_t(std::clamp(v, 0.0f, 255.0f));
}

// The columns of the row whose centre is at cy that may lie within reach of the
// segment: the x extent of the segment's points within reach vertically, widened
// by reach. Conservative, so the exact coverage test still decides every pixel.
Span capsule_row_columns(double cy, double x1, double y1, double x2, double y2, double reach,
                         Span columns) {
    double dx = x2 - x1;
    double dy = y2 - y1;
    double t0 = 0;
    double t1 = 1;
    if (std::abs(dy) > 1e-9) {
        double a = (cy - reach - y1) / dy;
        double b = (cy + reach - y1) / dy;
        t0 = std::max(std::min(a, b), 0.0);
        t1 = std::min(std::max(a, b), 1.0);
        if (t0 > t1) return {};
    } else if (std::abs(cy - y1) > reach) {
        return {};
    }
    double xa = x1 + t0 * dx;
    double xb = x1 + t1 * dx;
    double lo = std::floor(std::min(xa, xb) - reach) - 1;
    double hi = std::ceil(std::max(xa, xb) + reach) + 1;
    if (!std::isfinite(lo) || !std::isfinite(hi)) return columns;
    if (lo > double(columns.hi) || hi < double(columns.lo)) return {};
    return {std::max(columns.lo, std::int64_t(std::max(lo, double(columns.lo)))),
            std::min(columns.hi, std::int64_t(std::min(hi, double(columns.hi))))};
}

}  // namespace

std::int32_t truncate_coordinate(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(value);
}

void blend_pixel(std::uint8_t* pixel, RgbBytes colour, float a) {
    pixel[0] = mix(pixel[0], colour.r, a);
    pixel[1] = mix(pixel[1], colour.g, a);
    pixel[2] = mix(pixel[2], colour.b, a);
}

void draw_capsule(RasterImage& image, float x1, float y1, float x2, float y2, float width,
                  RgbBytes colour) {
    if (image.empty()) return;
    const float hw = width * 0.5f;
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float len2 = std::fmax(dx * dx + dy * dy, 0.000001f);
    // fmin/fmax skip a NaN end; every pixel's coverage is NaN then and none is blended.
    Span rows = inside(truncate_coordinate(std::floor(std::fmin(y1, y2) - hw - 0.75f)),
                       truncate_coordinate(std::ceil(std::fmax(y1, y2) + hw + 0.75f)),
                       image.height);
    Span columns = inside(truncate_coordinate(std::floor(std::fmin(x1, x2) - hw - 0.75f)),
                          truncate_coordinate(std::ceil(std::fmax(x1, x2) + hw + 0.75f)),
                          image.width);
    if (rows.empty() || columns.empty()) return;
    const double reach = double(hw) + 1.0;
    for (std::int64_t py = rows.lo; py <= rows.hi; ++py) {
        const float cy = float(py) + 0.5f;
        Span span = capsule_row_columns(double(cy), x1, y1, x2, y2, reach, columns);
        std::uint8_t* row = image.row(std::uint32_t(py));
        for (std::int64_t px = span.lo; px <= span.hi; ++px) {
            const float cx = float(px) + 0.5f;
            float t = ((cx - x1) * dx + (cy - y1) * dy) / len2;
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            const float ex = cx - (x1 + t * dx);
            const float ey = cy - (y1 + t * dy);
            const float d = std::sqrt(ex * ex + ey * ey);
            const float a = std::fmin(std::fmax(hw - d + 0.5f, 0.0f), 1.0f);
            if (!(a > 0.0f)) continue;
            blend_pixel(row + px * 4, colour, a);
        }
    }
}

void fill_triangle(RasterImage& image, Point a, Point b, Point c, RgbBytes colour) {
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    // Also rejects a NaN area: such a triangle has no sample inside.
    if (!(std::fabs(area) >= 0.000001f)) return;
    Span rows = inside(truncate_coordinate(std::floor(std::fmin(a.y, std::fmin(b.y, c.y)))),
                       truncate_coordinate(std::ceil(std::fmax(a.y, std::fmax(b.y, c.y)))),
                       image.height);
    Span columns = inside(truncate_coordinate(std::floor(std::fmin(a.x, std::fmin(b.x, c.x)))),
                          truncate_coordinate(std::ceil(std::fmax(a.x, std::fmax(b.x, c.x)))),
                          image.width);
    if (rows.empty() || columns.empty()) return;
    // Barycentric coordinates from the edge functions, divided by the signed area
    // so that either winding works.
    auto inside_triangle = [&](float x, float y) {
        float wa = ((b.x - x) * (c.y - y) - (b.y - y) * (c.x - x)) / area;
        float wb = ((c.x - x) * (a.y - y) - (c.y - y) * (a.x - x)) / area;
        float wc = ((a.x - x) * (b.y - y) - (a.y - y) * (b.x - x)) / area;
        return wa >= 0.0f && wb >= 0.0f && wc >= 0.0f;
    };
    static constexpr float sample_offsets[4][2] = {
        {0.75f, 0.75f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.25f, 0.25f}};
    for (std::int64_t py = rows.lo; py <= rows.hi; ++py) {
        std::uint8_t* row = image.row(std::uint32_t(py));
        for (std::int64_t px = columns.lo; px <= columns.hi; ++px) {
            int count = 0;
            for (const auto& offset : sample_offsets)
                count += inside_triangle(float(px) + offset[0], float(py) + offset[1]) ? 1 : 0;
            if (count > 0) blend_pixel(row + px * 4, colour, 0.25f * float(count));
        }
    }
}

void fill_disc(RasterImage& image, float cx, float cy, float r, RgbBytes colour) {
    Span rows = inside(truncate_coordinate(cy - r - 1.0f), truncate_coordinate(cy + r + 1.0f),
                       image.height);
    Span columns = inside(truncate_coordinate(cx - r - 1.0f), truncate_coordinate(cx + r + 1.0f),
                          image.width);
    if (rows.empty() || columns.empty()) return;
    for (std::int64_t py = rows.lo; py <= rows.hi; ++py) {
        std::uint8_t* row = image.row(std::uint32_t(py));
        const float ey = float(py) + 0.5f - cy;
        for (std::int64_t px = columns.lo; px <= columns.hi; ++px) {
            const float ex = float(px) + 0.5f - cx;
            const float a = std::fmin(std::fmax(r - std::sqrt(ex * ex + ey * ey) + 0.5f, 0.0f), 1.0f);
            if (!(a > 0.0f)) continue;
            blend_pixel(row + px * 4, colour, a);
        }
    }
}

void tint_rect(RasterImage& image, float x1, float y1, float x2, float y2, RgbBytes colour) {
    Span columns = inside(truncate_coordinate(std::fmin(x1, x2)),
                          std::int64_t(truncate_coordinate(std::fmax(x1, x2))) - 1, image.width);
    Span rows = inside(truncate_coordinate(std::fmin(y1, y2)),
                       std::int64_t(truncate_coordinate(std::fmax(y1, y2))) - 1, image.height);
    if (rows.empty() || columns.empty()) return;
    // The tint of a byte depends on the byte alone: one table per channel.
    std::uint8_t table[3][256];
    const std::uint8_t channels[3] = {colour.r, colour.g, colour.b};
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            table[c][v] = std::uint8_t(
                std::clamp(float(v) * 0.65f + float(channels[c]) * 0.35f, 0.0f, 255.0f));
    for (std::int64_t py = rows.lo; py <= rows.hi; ++py) {
        std::uint8_t* p = image.row(std::uint32_t(py)) + columns.lo * 4;
        std::uint8_t* end = image.row(std::uint32_t(py)) + (columns.hi + 1) * 4;
        for (; p != end; p += 4) {
            p[0] = table[0][p[0]];
            p[1] = table[1][p[1]];
            p[2] = table[2][p[2]];
        }
    }
}

void pixelate_rect(RasterImage& image, float x1, float y1, float x2, float y2,
                   std::int64_t cell) {
    auto clamped = [](float v, std::uint32_t limit) {
        return std::clamp<std::int64_t>(truncate_coordinate(v), 0, limit);
    };
    const std::int64_t left = clamped(std::fmin(x1, x2), image.width);
    const std::int64_t right = clamped(std::fmax(x1, x2), image.width);
    const std::int64_t top = clamped(std::fmin(y1, y2), image.height);
    const std::int64_t bottom = clamped(std::fmax(y1, y2), image.height);
    if (left >= right || top >= bottom || cell <= 0) return;
    for (std::int64_t cy = top; cy < bottom; cy += cell) {
        const std::int64_t cy_end = std::min(cy + cell, bottom);
        for (std::int64_t cx = left; cx < right; cx += cell) {
            const std::int64_t cx_end = std::min(cx + cell, right);
            std::uint64_t sum[3] = {0, 0, 0};
            for (std::int64_t y = cy; y < cy_end; ++y) {
                const std::uint8_t* p = image.row(std::uint32_t(y)) + cx * 4;
                for (std::int64_t x = cx; x < cx_end; ++x, p += 4) {
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            }
            const std::uint64_t count = std::uint64_t((cy_end - cy) * (cx_end - cx));
            const std::uint8_t mean[4] = {std::uint8_t(sum[0] / count),
                                          std::uint8_t(sum[1] / count),
                                          std::uint8_t(sum[2] / count), 255};
            for (std::int64_t y = cy; y < cy_end; ++y) {
                std::uint8_t* p = image.row(std::uint32_t(y)) + cx * 4;
                for (std::int64_t x = cx; x < cx_end; ++x, p += 4)
                    std::copy(mean, mean + 4, p);
            }
        }
    }
}

void draw_text_mask(RasterImage& image, const TextMask& mask, std::int64_t left,
                    std::int64_t top, RgbBytes colour, bool halo) {
    if (mask.width <= 0 || mask.height <= 0 ||
        mask.coverage.size() != std::size_t(mask.width) * std::size_t(mask.height))
        return;
    // Only mask rows and columns within one pixel of the picture can touch it.
    const std::int64_t my_lo = std::max<std::int64_t>(0, -1 - top);
    const std::int64_t my_hi = std::min<std::int64_t>(mask.height - 1, std::int64_t(image.height) - top);
    const std::int64_t mx_lo = std::max<std::int64_t>(0, -1 - left);
    const std::int64_t mx_hi = std::min<std::int64_t>(mask.width - 1, std::int64_t(image.width) - left);
    if (my_lo > my_hi || mx_lo > mx_hi) return;
    auto blend_at = [&](std::int64_t x, std::int64_t y, RgbBytes c, float a) {
        if (x < 0 || y < 0 || x >= std::int64_t(image.width) || y >= std::int64_t(image.height))
            return;
        blend_pixel(image.row(std::uint32_t(y)) + x * 4, c, a);
    };
    auto coverage = [&](std::int64_t mx, std::int64_t my) {
        return mask.coverage[std::size_t(my) * std::size_t(mask.width) + std::size_t(mx)];
    };
    if (halo) {
        static constexpr RgbBytes halo_colour{20, 18, 16};
        static constexpr int neighbours[6][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {1, 1}, {-1, -1}};
        for (std::int64_t my = my_lo; my <= my_hi; ++my)
            for (std::int64_t mx = mx_lo; mx <= mx_hi; ++mx) {
                const std::uint8_t byte = coverage(mx, my);
                if (byte == 0) continue;
                const float s = float(byte) / 255.0f * 0.45f;
                for (const auto& n : neighbours)
                    blend_at(left + mx + n[0], top + my + n[1], halo_colour, s);
            }
    }
    for (std::int64_t my = my_lo; my <= my_hi; ++my)
        for (std::int64_t mx = mx_lo; mx <= mx_hi; ++mx) {
            const std::uint8_t byte = coverage(mx, my);
            if (byte != 0) blend_at(left + mx, top + my, colour, float(byte) / 255.0f);
        }
}

float stroke_width(float scale, float size) { return std::fmax(5.0f * scale * size, 2.0f); }

float badge_size(float scale, float size) { return 14.0f * scale * size; }

std::int32_t oval_segment_count(float ax, float ay) {
    const float pi = std::numbers::pi_v<float>;
    const float ramanujan =
        (3.0f * pi * (ax + ay) - std::sqrt((3.0f * ay + ax) * (3.0f * ax + ay))) * 0.25f;
    return std::clamp(truncate_coordinate(ramanujan), 48, 720);
}

ArrowGeometry arrow_geometry(Point tail, Point head, float stroke, float min_head) {
    const float dx = head.x - tail.x;
    const float dy = head.y - tail.y;
    const float length = std::fmax(std::sqrt(dx * dx + dy * dy), 0.001f);
    const float ux = dx / length;
    const float uy = dy / length;
    const float h = std::fmax(std::fmin(3.4f * stroke, 0.5f * length), min_head);
    const Point base{head.x - h * ux, head.y - h * uy};
    const float half = 0.5f * h;
    return {.shaft_end = {head.x - 0.7f * h * ux, head.y - 0.7f * h * uy},
            .tip = head,
            .left = {base.x + half * -uy, base.y + half * ux},
            .right = {base.x - half * -uy, base.y - half * ux},
            .head_length = h};
}
