#pragma once
// The overlap search of a scrolling capture: by how many rows the content moved
// between the last accepted frame and the current one. Content that moved up by s
// rows lies s rows higher in the current frame.
#include <cstdint>
#include <limits>

#include "core/base/raster.h"
#include "workflow/scroll/frames.h"

struct OverlapMatch {
    // The best shift; 0 when no shift was tried.
    std::uint32_t shift = 0;
    // Its mean difference per colour channel; the largest float when no shift was tried.
    float score = std::numeric_limits<float>::max();
    // m, the largest shift tried; 0 when there was no search.
    std::uint32_t largest_shift = 0;
    friend bool operator==(const OverlapMatch&, const OverlapMatch&) = default;
};

// The band the search compares and the shifts it tries, for a view of frames h
// rows high: band height clamp(n / 4, 24, 160) at top + n / 6 (n the view height),
// shifts 1 ... min(bottom - (band end + 1), h / 2). No search (largest shift 0)
// when the view is 60 rows or fewer.
struct OverlapBand {
    std::uint32_t start = 0;
    std::uint32_t height = 0;
    std::uint32_t largest_shift = 0;
};
OverlapBand overlap_band(ViewRows view, std::uint32_t frame_height);

// The shift with the lowest score(s): the mean of (|dR| + |dG| + |dB|) / 3 over the
// band's rows bs, bs + 2, ... and columns 0, k, 2k, ... (k = max(1, w / 64)) between
// current row y and previous row y + s; on equal scores the smaller shift. No
// search when the frames differ in size, have no columns or the view does not fit
// them.
//
// Every term is an integer, so the sums are compared exactly as integers over
// columns gathered once, and a shift stops as soon as its partial sum reaches the
// best so far; the winner's score is then computed as the reference does.
OverlapMatch find_overlap(const RasterImage& previous, const RasterImage& current, ViewRows view);

// The same search as it reads in the arithmetic: every shift's score summed in
// double precision, converted to float and compared. The fast search is tested
// and measured against it.
OverlapMatch find_overlap_reference(const RasterImage& previous, const RasterImage& current, ViewRows view);
