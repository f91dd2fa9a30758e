#pragma once
// The static header and footer ("chrome") of a scrolling target: rows that stay
// put while the content scrolls. Decided once, at the first accepted step.
#include <cstdint>

#include "core/base/raster.h"

struct Chrome {
    std::uint32_t header = 0;
    std::uint32_t footer = 0;
    friend bool operator==(const Chrome&, const Chrome&) = default;
};

// header: the rows 0, 1, 2, ... with row_difference(previous, current, y) < 2.5,
// counted until the first row that differs or until h / 4 rows (h the previous
// frame's height); a count that reaches h / 4 gives 0. footer: the same from the
// last row upward. Frames of different sizes have no chrome.
Chrome detect_chrome(const RasterImage& previous, const RasterImage& current);
