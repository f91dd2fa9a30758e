// The anti-aliased capsule: every row visits only the columns of its chord through
// the capsule, narrowed to the picture.
#include <algorithm>
#include <cmath>

#include "core/annotate/chords.h"
#include "core/annotate/lanes.h"
#include "core/annotate/pixel.h"
#include "core/annotate/raster.h"

using namespace annotate_pixel;

void draw_capsule(RasterImage& image, float x1, float y1, float x2, float y2, float width, RgbBytes colour) {
    draw_capsule(image, x1, y1, x2, y2, width, colour, RowBand{});
}

void draw_capsule(RasterImage& image, float x1, float y1, float x2, float y2, float width, RgbBytes colour,
                  RowBand band) {
    if (image.empty()) return;
    const float hw = width * 0.5f;
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float len2 = std::fmax(dx * dx + dy * dy, 0.000001f);
    // fmin/fmax skip a NaN end; every pixel's coverage is NaN then and none is blended.
    Span rows = inside(truncate_coordinate(std::floor(std::fmin(y1, y2) - hw - 0.75f)),
                       truncate_coordinate(std::ceil(std::fmax(y1, y2) + hw + 0.75f)), image.height);
    rows = within_band(rows, band.begin, band.end);
    Span columns = inside(truncate_coordinate(std::floor(std::fmin(x1, x2) - hw - 0.75f)),
                          truncate_coordinate(std::ceil(std::fmax(x1, x2) + hw + 0.75f)), image.width);
    if (rows.empty() || columns.empty()) return;
    // Pixels blended have their centre within hw + 0.5 of the segment, up to the
    // float test's rounding, which grows with the size of the coordinates.
    const double reach = double(hw) + 0.5;
    const double margin = 0.05 + 4e-6 * (std::fabs(double(x1)) + std::fabs(double(y1)) + std::fabs(double(x2)) +
                                         std::fabs(double(y2)) + double(hw));
    const bool finite =
        std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2) && std::isfinite(hw);
    // The outer chord is widened by the same margin as its ends: a row whose centre
    // lies a rounding error beyond an end disc by the exact test may still be given
    // coverage by the float one, and must not be passed over.
    const CapsuleChords outer(x1, y1, x2, y2, reach + margin);
    // Pixels whose centre lies surely within hw - 0.5 have coverage 1: they take the
    // colour itself, which is what the blend at strength 1 gives.
    const double inner_reach = double(hw) - 0.5 - margin;
    const bool solid = finite && inner_reach > 0;
    const CapsuleChords inner(x1, y1, x2, y2, solid ? inner_reach : 0.0);
    // Coordinates this small can neither overflow nor give NaN in the coverage test,
    // so four pixels at a time in SSE2 lanes give the same bytes as one at a time.
    const bool lanes = finite && std::fabs(x1) < 1e6f && std::fabs(y1) < 1e6f && std::fabs(x2) < 1e6f &&
                       std::fabs(y2) < 1e6f && std::fabs(hw) < 1e6f && columns.hi < 0x7FFFFFF0;
    const CoverageLanes lanes4(x1, y1, dx, dy, len2, hw, colour);
    auto ramp = [&](std::uint8_t* row, float cy, std::int64_t from, std::int64_t to) {
        if (lanes) {
            // A last group may reach past `to` (its extra lanes blend at 0), never
            // past the row.
            const float row_term = (cy - y1) * dy;
            for (; from <= to && from + 3 < std::int64_t(image.width); from += 4)
                lanes4.blend4(row + from * 4, std::int32_t(from), cy, row_term,
                              int(std::min<std::int64_t>(4, to - from + 1)));
        }
        for (std::int64_t px = from; px <= to; ++px) {
            const float cx = float(px) + 0.5f;
            float t = ((cx - x1) * dx + (cy - y1) * dy) / len2;
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            const float ex = cx - (x1 + t * dx);
            const float ey = cy - (y1 + t * dy);
            const float d = std::sqrt(ex * ex + ey * ey);
            const float a = unit_coverage(hw - d + 0.5f);
            if (a > 0.0f) blend(row + px * 4, colour, a);
        }
    };
    for (std::int64_t py = rows.lo; py <= rows.hi; ++py) {
        const float cy = float(py) + 0.5f;
        std::uint8_t* row = image.row(std::uint32_t(py));
        // Non-finite geometry: every column of the bounding box is tested.
        const Span span = finite ? outer_columns(outer.at(double(cy)), margin, columns) : columns;
        const Span core = solid ? inner_columns(inner.at(double(cy)), margin, span) : Span{};
        if (core.empty()) {
            ramp(row, cy, span.lo, span.hi);
            continue;
        }
        ramp(row, cy, span.lo, core.lo - 1);
        for (std::int64_t px = core.lo; px <= core.hi; ++px) {
            row[px * 4] = colour.r;
            row[px * 4 + 1] = colour.g;
            row[px * 4 + 2] = colour.b;
        }
        ramp(row, cy, core.hi + 1, span.hi);
    }
}
