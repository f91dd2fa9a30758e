#pragma once
// The text mask of one line of text: the size rule and the extraction of the
// coverage from a rendered 32-bit bitmap (portable), and the GDI renderer
// (Windows build only, text_mask_win.cpp).
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/annotate/annotate.h"

struct MaskSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const MaskSize&, const MaskSize&) = default;
};

// The mask for a measured text of text_width x text_height pixels: 2 pixels of
// margin left and right, 1 above and below, never smaller than 1 x 1 of text.
MaskSize text_mask_size(std::int32_t text_width, std::int32_t text_height);

// The coverage of white text drawn on black into a top-down 32-bit B, G, R, X
// bitmap of size.width x size.height: each pixel's red byte. bgrx must hold
// width * height * 4 bytes.
TextMask mask_from_bgrx(MaskSize size, std::span<const std::uint8_t> bgrx);

// The coverage mask of one line of the text in "Segoe UI", weight 600, at a
// character height of pixel_height pixels, anti-aliased; none when the bitmap
// cannot be made. "&" is drawn as itself. Windows build only.
std::optional<TextMask> render_text_mask(std::string_view text, std::int32_t pixel_height);
