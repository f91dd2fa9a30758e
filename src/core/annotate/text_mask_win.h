#pragma once
// The GDI side of render_text_mask, for tests that look at the rendered bitmap
// itself. Windows build only.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/annotate/text_mask.h"

// White text drawn on black into a top-down 32-bit B, G, R, X bitmap of the mask's size.
struct TextBitmap {
    MaskSize size;
    std::vector<std::uint8_t> bgrx;
};

std::optional<TextBitmap> render_text_bitmap(std::string_view text, std::int32_t pixel_height);
