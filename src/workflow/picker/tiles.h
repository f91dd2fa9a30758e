#pragma once
// The picker's tiles: each preview resized to its tile and turned into 32-bit DIB
// words, with its caption.
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/raster.h"
#include "core/styles/styles.h"
#include "workflow/picker/layout.h"

struct PickerTile {
    // width * height words, rows top-down, each 0xFFRRGGBB (bytes B, G, R, 255 in
    // memory): ready for a 32-bit top-down DIB.
    std::vector<std::uint32_t> pixels;
    std::u16string label;  // "{n}  {name}", without terminator
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// One tile per preview, in order: the preview resized with the triangle filter to
// the layout's tile size (alpha dropped, 255 used) and labelled with its 1-based
// number and the style's name.
std::vector<PickerTile> make_picker_tiles(const std::vector<RasterImage>& previews,
                                          const std::vector<MatteStyle>& styles, const PickerLayout& layout);

// The image as 0xFFRRGGBB words.
std::vector<std::uint32_t> dib_words(const RasterImage& image);
