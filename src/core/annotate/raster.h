#pragma once
// The pixel primitives behind draw_annotations, in image pixels. Each one visits
// only the pixels it can touch, narrowed to the picture before it loops, so
// coordinates far outside it (or infinite) cost nothing and NaN draws nothing.
#include <cstdint>
#include <limits>

#include "core/annotate/annotate.h"
#include "core/base/raster.h"

// Float to integer as coordinates convert: toward zero, NaN gives 0, values beyond
// the 32-bit range saturate.
std::int32_t truncate_coordinate(float value);

// The rows [begin, end) a primitive may change; the others are left as they are.
// Every pixel's blends depend on that pixel alone, so a picture drawn band by band
// gets the same bytes as one drawn whole.
struct RowBand {
    std::int64_t begin = 0;
    std::int64_t end = std::numeric_limits<std::int64_t>::max();
};

// The filled triangle a, b, c sampled at four points per pixel (edges count as
// inside), blended at 0.25 per sample inside. A doubled area below 0.000001 in
// absolute value draws nothing.
struct Point {
    float x = 0, y = 0;
};
void fill_triangle(RasterImage& image, Point a, Point b, Point c, RgbBytes colour, RowBand band = {});

// A filled anti-aliased disc of radius r centred at (cx, cy).
void fill_disc(RasterImage& image, float cx, float cy, float r, RgbBytes colour, RowBand band = {});

// Highlighter tint of the rectangle with these opposite corners: R, G, B become
// byte * 0.65 + colour * 0.35.
void tint_rect(RasterImage& image, float x1, float y1, float x2, float y2, RgbBytes colour, RowBand band = {});

// Pixelates the rectangle with these opposite corners in cells of cell x cell
// pixels from its top-left corner; each cell takes its mean colour, alpha 255.
// A cell reads all its rows, so only the rows of cells that start within the band
// are done, whole: a band that cuts a cell gets a wrong mean, so bands must start
// and end at pixelate_top plus whole cells.
void pixelate_rect(RasterImage& image, float x1, float y1, float x2, float y2, std::int64_t cell, RowBand band = {});
// The first row pixelate_rect changes (when it changes any) for these corners' y.
std::int64_t pixelate_top(const RasterImage& image, float y1, float y2);

// Blends the mask with its top-left corner at (left, top): when halo is true,
// first the soft dark outline of every inked pixel, then the ink in colour.
void draw_text_mask(RasterImage& image, const TextMask& mask, std::int64_t left, std::int64_t top, RgbBytes colour,
                    bool halo, RowBand band = {});

// draw_capsule restricted to the band's rows.
void draw_capsule(RasterImage& image, float x1, float y1, float x2, float y2, float width, RgbBytes colour,
                  RowBand band);

// Stroke width w = max(5 * scale * size, 2).
float stroke_width(float scale, float size);
// k = 14 * scale * size: the arrow head's minimum length and, at least 9, a step's radius.
float badge_size(float scale, float size);
// The number of segments of an oval with these semi-axes: 48..720.
std::int32_t oval_segment_count(float ax, float ay);

// Where an arrow's shaft ends and its head's triangle lies, in image pixels.
struct ArrowGeometry {
    Point shaft_end;
    Point tip, left, right;
    float head_length = 0;
};
ArrowGeometry arrow_geometry(Point tail, Point head, float stroke, float min_head);
