#pragma once
// The picker's tiles: each preview resized to its tile and turned into 32-bit DIB
// words, with its caption.
#include <cstdint>
#include <string>
#include <string_view>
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
    // The column the image is centred in and the label drawn across.
    std::int32_t slot_x = 0;
    std::int32_t slot_width = 0;
};

// A tile's caption: its 1-based number, two spaces and the style's name.
std::u16string picker_tile_label(std::size_t index, std::string_view name);

// One tile per preview, in order: the preview resized with the triangle filter to
// the layout's tile size (alpha dropped, 255 used), in the layout's slot, labelled
// with picker_tile_label.
std::vector<PickerTile> make_picker_tiles(const std::vector<RasterImage>& previews,
                                          const std::vector<MatteStyle>& styles, const PickerLayout& layout);

// The image as 0xFFRRGGBB words.
std::vector<std::uint32_t> dib_words(const RasterImage& image);
