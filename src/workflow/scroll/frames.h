#pragma once
// How much two frames of a scrolling capture differ: per row, and averaged over
// the rows of the view that the capture compares. Portable pixel arithmetic.
#include <cstdint>

#include "core/base/raster.h"

// The rows [top, bottom) of a frame that are compared: the whole frame until the
// chrome is known, then the rows between the static header and footer.
struct ViewRows {
    std::uint32_t top = 0;
    std::uint32_t bottom = 0;
    std::uint32_t height() const { return bottom > top ? bottom - top : 0; }
};

// The mean colour difference of row y: columns 0, s, 2s, ... below a's width with
// s = max(1, a.width / 96), (|dR| + |dG| + |dB|) summed in double precision and
// divided by count x 3, alpha ignored. 0 for a picture of width 0. Both pictures
// must contain row y and b must be at least as wide as a.
float row_difference(const RasterImage& a, const RasterImage& b, std::uint32_t y);

// The mean of row_difference over the view rows top, top + r, top + 2r, ... below
// bottom with r = max(1, view height / 60), summed and divided in single precision;
// 0 when there are no view rows. Rows the frames lack are not sampled. Frames of
// different sizes (a resized target) count as far apart: the largest float.
float view_difference(const RasterImage& a, const RasterImage& b, ViewRows view);
