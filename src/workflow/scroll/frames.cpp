/*
 * Measures how far two frames of a scroll capture differ by sampling pixels rather than reading
 * all of them: row_difference averages the colour gaps of about 96 columns in one row, and
 * view_difference averages that over about 60 rows of the view, clamped to the frame.
 */
#include "workflow/scroll/frames.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

float row_difference(const RasterImage& a, const RasterImage& b, std::uint32_t y) {
    // A 1920-wide frame gives step 20 and columns 0, 20, ..., 1900, which is 96 samples.
    const std::uint32_t step = std::max<std::uint32_t>(1, a.width / 96);
    const std::uint8_t* pa = a.row(y);
    const std::uint8_t* pb = b.row(y);
    double sum = 0.0;
    std::uint64_t count = 0;
    for (std::uint32_t x = 0; x < a.width; x += step) {
        const std::size_t i = std::size_t(x) * 4;
        sum += std::abs(int(pa[i]) - int(pb[i])) + std::abs(int(pa[i + 1]) - int(pb[i + 1])) +
               std::abs(int(pa[i + 2]) - int(pb[i + 2]));
        ++count;
    }
    return float(sum / (double(std::max<std::uint64_t>(count, 1)) * 3.0));
}

float view_difference(const RasterImage& a, const RasterImage& b, ViewRows view) {
    if (a.width != b.width || a.height != b.height) return std::numeric_limits<float>::max();
    const std::uint32_t step = std::max<std::uint32_t>(1, view.height() / 60);
    const std::uint32_t bottom = std::min(view.bottom, a.height);
    float sum = 0.0f;
    std::uint32_t count = 0;
    for (std::uint32_t y = view.top; y < bottom; y += step) {
        sum += row_difference(a, b, y);
        ++count;
    }
    return count == 0 ? 0.0f : sum / float(count);
}
