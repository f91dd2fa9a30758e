#include "workflow/scroll/chrome.h"

#include "workflow/scroll/frames.h"

namespace {

// Counts rows from one end (row_at(i) is the i-th row from it) that did not change.
template <class RowAt>
std::uint32_t static_rows(const RasterImage& previous, const RasterImage& current, RowAt row_at) {
    const std::uint32_t limit = previous.height / 4;
    std::uint32_t count = 0;
    while (count < limit && row_difference(previous, current, row_at(count)) < 2.5f) ++count;
    // A quarter of the frame or more that stays put is no chrome.
    return count == limit ? 0 : count;
}

}  // namespace

Chrome detect_chrome(const RasterImage& previous, const RasterImage& current) {
    if (previous.width != current.width || previous.height != current.height) return {};
    const std::uint32_t h = previous.height;
    return {
        .header = static_rows(previous, current, [](std::uint32_t i) { return i; }),
        .footer = static_rows(previous, current, [h](std::uint32_t i) { return h - 1 - i; }),
    };
}
