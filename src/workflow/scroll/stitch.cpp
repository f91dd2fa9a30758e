/*
 * Builds the tall picture of a scrolling capture. start_stitch copies the first frame, append_rows
 * adds rows below it, keep_rows cuts rows off the bottom, and finish_stitch hands the buffer back
 * as a RasterImage. The picture keeps the first frame's width throughout.
 */
#include "workflow/scroll/stitch.h"

#include <algorithm>
#include <cstring>
#include <utility>

StitchedPicture start_stitch(const RasterImage& first) {
    return {.width = first.width, .height = first.height, .pixels = first.pixels};
}

void keep_rows(StitchedPicture& picture, std::uint32_t rows) {
    if (rows >= picture.height) return;
    picture.height = rows;
    picture.pixels.resize(std::size_t(rows) * picture.width * 4);
}

void append_rows(StitchedPicture& picture, const RasterImage& frame, std::uint32_t start, std::uint32_t count) {
    if (start >= frame.height) return;
    // Clamps the count to the rows the frame has: start 90 with count 20 in a 100-row frame
    // appends 10.
    count = std::min(count, frame.height - start);
    const std::size_t stride = std::size_t(picture.width) * 4;
    const std::size_t needed = picture.pixels.size() + std::size_t(count) * stride;
    // Growth at least doubles the capacity, so repeated appends reallocate only a logarithmic
    // number of times.
    if (needed > picture.pixels.capacity()) picture.pixels.reserve(std::max(needed, picture.pixels.capacity() * 2));
    const std::size_t at = picture.pixels.size();
    picture.pixels.resize(needed);
    // Copies the narrower of the two row widths. A 400-wide frame in a 500-wide picture fills 1600
    // of each row's 2000 bytes, and the rest stays zero from the resize.
    const std::size_t copied = std::min(stride, frame.stride());
    for (std::uint32_t i = 0; i < count && copied > 0; ++i)
        std::memcpy(picture.pixels.data() + at + i * stride, frame.row(start + i), copied);
    picture.height += count;
}

RasterImage finish_stitch(StitchedPicture picture) {
    // Drops the spare capacity that the doubling left behind.
    picture.pixels.shrink_to_fit();
    return {.width = picture.width, .height = picture.height, .pixels = std::move(picture.pixels)};
}
