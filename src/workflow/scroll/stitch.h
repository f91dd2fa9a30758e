#pragma once
// The growing picture of a scrolling capture: the first frame's width, rows only
// ever appended below (or, once, the footer cut off). Its buffer grows
// geometrically, so a capture of tens of thousands of rows copies each row a
// bounded number of times instead of the whole picture at every step.
#include <cstdint>
#include <vector>

#include "core/base/raster.h"

struct StitchedPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // height x width x 4 bytes, RGBA rows top-down.
    std::vector<std::uint8_t> pixels;
};

// A copy of the first frame.
StitchedPicture start_stitch(const RasterImage& first);
// Keeps the first rows rows (no change when the picture is not taller).
void keep_rows(StitchedPicture& picture, std::uint32_t rows);
// Appends rows [start, start + count) of a frame below the picture. Rows the frame
// lacks are not appended; columns beyond the frame's width are transparent black,
// columns beyond the picture's width are dropped.
void append_rows(StitchedPicture& picture, const RasterImage& frame, std::uint32_t start, std::uint32_t count);
// The finished picture, its buffer trimmed to its size.
RasterImage finish_stitch(StitchedPicture picture);
