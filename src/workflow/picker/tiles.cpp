/*
 * Builds the picker's tiles, one per preview, for only as many as both the previews and the
 * layout's tile rectangles provide. Each preview is resized to its tile rectangle and packed into
 * words by dib_words, then given a numbered caption and a slot column. A missing style gives an
 * empty name, and a missing slot falls back to the tile rectangle.
 */
#include "workflow/picker/tiles.h"

#include <fmt/format.h>

#include "core/base/resample.h"
#include "core/base/utf.h"

std::vector<std::uint32_t> dib_words(const RasterImage& image) {
    std::vector<std::uint32_t> words(std::size_t(image.width) * image.height);
    const std::uint8_t* p = image.pixels.data();
    for (std::uint32_t& word : words) {
        // Reads bytes 0, 1 and 2 as R, G, B, skips the fourth, and always sets the top byte to
        // 255. For example, R 0x12, G 0x34 and B 0x56 give 0xFF123456.
        word = 0xFF000000u | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
        p += 4;
    }
    return words;
}

std::u16string picker_tile_label(std::size_t index, std::string_view name) {
    // Index 0 with the name X gives "1  X".
    return utf8_to_utf16_lossy(fmt::format("{}  {}", index + 1, name));
}

std::vector<PickerTile> make_picker_tiles(const std::vector<RasterImage>& previews,
                                          const std::vector<MatteStyle>& styles, const PickerLayout& layout) {
    std::vector<PickerTile> tiles;
    tiles.reserve(previews.size());
    for (std::size_t i = 0; i < previews.size() && i < layout.tiles.size(); ++i) {
        const PickerTileRect& rect = layout.tiles[i];
        // Negative layout sizes become 0, so the resize and the buffer size never see a wrapped
        // unsigned value.
        auto width = static_cast<std::uint32_t>(std::max(rect.width, 0));
        auto height = static_cast<std::uint32_t>(std::max(rect.height, 0));
        RasterImage resized = resize_image(previews[i], width, height, ResampleFilter::Triangle);
        std::string_view name = i < styles.size() ? styles[i].name : std::string_view();
        // An empty resize result is replaced by width * height opaque black words, so pixels still
        // matches the tile size.
        tiles.push_back(PickerTile{
            .pixels = resized.pixels.empty() ? std::vector<std::uint32_t>(std::size_t(width) * height, 0xFF000000u)
                                             : dib_words(resized),
            .label = picker_tile_label(i, name),
            .width = rect.width,
            .height = rect.height,
            .x = clamp_to_i32(rect.x),
            .y = clamp_to_i32(rect.y),
            .slot_x = i < layout.slots.size() ? clamp_to_i32(layout.slots[i].x) : clamp_to_i32(rect.x),
            .slot_width = i < layout.slots.size() ? layout.slots[i].width : rect.width,
        });
    }
    return tiles;
}
