// Filled shapes of the annotations: the arrow head's triangle, the step disc and
// the text mask with its halo, each within its bounding box narrowed to the picture.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/annotate/pixel.h"
#include "core/annotate/raster.h"

using namespace annotate_pixel;

// Rows run from the floor of the lowest y to the ceil of the highest, and columns likewise,
// narrowed to the picture (the rows also to the band). Each pixel then counts how many of its four
// sample points pass the barycentric test, so three samples inside blend at 0.75.
void fill_triangle(RasterImage& image, Point a, Point b, Point c, RgbBytes colour, RowBand band) {
    // Twice the signed area, from the cross product of the edges leaving a; its sign is the
    // winding.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    // Also rejects a NaN area: such a triangle has no sample inside.
    if (!(std::fabs(area) >= 0.000001f)) return;
    Span rows = inside(truncate_coordinate(std::floor(std::fmin(a.y, std::fmin(b.y, c.y)))),
                       truncate_coordinate(std::ceil(std::fmax(a.y, std::fmax(b.y, c.y)))), image.height);
    rows = within_band(rows, band.begin, band.end);
    Span columns = inside(truncate_coordinate(std::floor(std::fmin(a.x, std::fmin(b.x, c.x)))),
                          truncate_coordinate(std::ceil(std::fmax(a.x, std::fmax(b.x, c.x)))), image.width);
    if (rows.empty() || columns.empty()) return;
    // Barycentric coordinates from the edge functions, divided by the signed area
    // so that either winding works.
    auto inside_triangle = [&](float x, float y) {
        // Each weight is an edge function divided by the area, so all three are non-negative
        // inside for either winding, and a sample exactly on an edge gets a weight of 0 and counts
        // as inside.
        float wa = ((b.x - x) * (c.y - y) - (b.y - y) * (c.x - x)) / area;
        float wb = ((c.x - x) * (a.y - y) - (c.y - y) * (a.x - x)) / area;
        float wc = ((a.x - x) * (b.y - y) - (a.y - y) * (b.x - x)) / area;
        return wa >= 0.0f && wb >= 0.0f && wc >= 0.0f;
    };
    static constexpr float sample_offsets[4][2] = {{0.75f, 0.75f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.25f, 0.25f}};
    for (std::int64_t py = rows.lo; py <= rows.hi; ++py) {
        std::uint8_t* row = image.row(std::uint32_t(py));
        for (std::int64_t px = columns.lo; px <= columns.hi; ++px) {
            int count = 0;
            for (const auto& offset : sample_offsets)
                count += inside_triangle(float(px) + offset[0], float(py) + offset[1]) ? 1 : 0;
            // The count > 0 test keeps blend's strength within (0, 1].
            if (count > 0) blend(row + px * 4, colour, 0.25f * float(count));
        }
    }
}

// Coverage is r minus the distance from the pixel centre, plus 0.5, clamped: with r = 4, a centre
// 3.8 away gives 0.7 and one 4.5 or more away gives 0; the extra pixel on each side of the box
// holds that rim.
void fill_disc(RasterImage& image, float cx, float cy, float r, RgbBytes colour, RowBand band) {
    Span rows = inside(truncate_coordinate(cy - r - 1.0f), truncate_coordinate(cy + r + 1.0f), image.height);
    rows = within_band(rows, band.begin, band.end);
    Span columns = inside(truncate_coordinate(cx - r - 1.0f), truncate_coordinate(cx + r + 1.0f), image.width);
    if (rows.empty() || columns.empty()) return;
    for (std::int64_t py = rows.lo; py <= rows.hi; ++py) {
        std::uint8_t* row = image.row(std::uint32_t(py));
        const float ey = float(py) + 0.5f - cy;
        for (std::int64_t px = columns.lo; px <= columns.hi; ++px) {
            const float ex = float(px) + 0.5f - cx;
            const float a = unit_coverage(r - std::sqrt(ex * ex + ey * ey) + 0.5f);
            // Skips zero coverage and NaN alike, since unit_coverage turns NaN into 0.
            if (a > 0.0f) blend(row + px * 4, colour, a);
        }
    }
}

void draw_text_mask(RasterImage& image, const TextMask& mask, std::int64_t left, std::int64_t top, RgbBytes colour,
                    bool halo, RowBand band) {
    if (mask.width <= 0 || mask.height <= 0 ||
        mask.coverage.size() != std::size_t(mask.width) * std::size_t(mask.height))
        return;
    // Only mask rows and columns within one pixel of the picture (and of the band's
    // rows) can touch it.
    const std::int64_t row_begin = std::max<std::int64_t>(0, band.begin);
    const std::int64_t row_end = std::min<std::int64_t>(std::int64_t(image.height), band.end);
    if (row_begin >= row_end) return;
    // The halo reaches one pixel beyond each inked pixel, hence the slack of one: with the band
    // [20, 30) and top = 10, mask rows 9..20 are visited, row 9 (image row 19) haloing down into
    // row 20 and row 20 (image row 30) haloing up into row 29.
    const std::int64_t my_lo = std::max<std::int64_t>(0, row_begin - 1 - top);
    const std::int64_t my_hi = std::min<std::int64_t>(mask.height - 1, row_end - top);
    const std::int64_t mx_lo = std::max<std::int64_t>(0, -1 - left);
    const std::int64_t mx_hi = std::min<std::int64_t>(mask.width - 1, std::int64_t(image.width) - left);
    if (my_lo > my_hi || mx_lo > mx_hi) return;
    // Drops whatever the one-pixel slack lets fall outside the picture or the band.
    auto blend_at = [&](std::int64_t x, std::int64_t y, RgbBytes c, float a) {
        if (x < 0 || y < row_begin || x >= std::int64_t(image.width) || y >= row_end) return;
        blend(image.row(std::uint32_t(y)) + x * 4, c, a);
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
                // The halo is 0.45 of the ink's strength, so a byte of 255 darkens its six
                // neighbours (four sides plus the down-right and up-left diagonals) at 0.45.
                const float s = float(byte) / 255.0f * 0.45f;
                for (const auto& n : neighbours) blend_at(left + mx + n[0], top + my + n[1], halo_colour, s);
            }
    }
    // The ink pass runs only after the whole halo pass, so no halo blend lands over ink.
    for (std::int64_t my = my_lo; my <= my_hi; ++my)
        for (std::int64_t mx = mx_lo; mx <= mx_hi; ++mx) {
            const std::uint8_t byte = coverage(mx, my);
            if (byte != 0) blend_at(left + mx, top + my, colour, float(byte) / 255.0f);
        }
}
