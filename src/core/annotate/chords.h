#pragma once
// The rows of a capsule: for each row, the interval of pixel centres within reach
// of the segment (its chord through the capsule), in double precision, and the
// columns that interval may or surely does cover.
#include <cstdint>

#include "core/annotate/pixel.h"

namespace annotate_pixel {

// The x interval of pixel centres within reach of the segment on one row.
struct Chord {
    double lo = 0;
    double hi = -1;
    bool empty() const { return !(lo <= hi); }
};

// For each row, the row's chord through the capsule of the given reach: two end
// discs and the band between them, in double precision.
class CapsuleChords {
public:
    CapsuleChords(double x1, double y1, double x2, double y2, double reach);
    Chord at(double cy) const;

private:
    double x1_, y1_, x2_, y2_, reach2_;
    double dx_ = 0, dy_ = 0, length2_ = 0, across_ = 0;
    double across_slope_ = 0, across_half_ = 0, along_slope_ = 0, along_extent_ = 0;
};

// The columns within `within` whose centres may lie in the chord widened by margin.
Span outer_columns(Chord chord, double margin, Span within);

// The columns within `within` whose centres surely lie in the chord narrowed by margin.
Span inner_columns(Chord chord, double margin, Span within);

}  // namespace annotate_pixel
