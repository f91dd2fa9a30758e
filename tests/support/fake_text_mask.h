#pragma once
// A stand-in for the platform's text renderer: every code point is a solid block
// of ink max(height / 2, 1) pixels wide and height pixels tall, with the margins and
// size rule of the real mask (ink from column 2 and row 1; width + 4, height + 2).
// A mask above 16 million pixels fails, as the platform's bitmap would.
// It remembers what it was asked to draw.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/annotate/annotate.h"
#include "core/annotate/text_mask.h"

struct FakeTextRasterizer {
    std::vector<std::pair<std::string, std::int32_t>> calls;
    bool fail = false;

    static std::int32_t glyph_width(std::int32_t pixel_height) { return pixel_height / 2 > 1 ? pixel_height / 2 : 1; }

    static std::optional<TextMask> render(std::string_view text, std::int32_t pixel_height) {
        std::int32_t code_points = 0;
        for (unsigned char c : text) code_points += (c & 0xC0) != 0x80 ? 1 : 0;
        const std::int64_t wide = std::int64_t(code_points) * glyph_width(pixel_height);
        const std::int64_t tall = text.empty() ? 0 : pixel_height;
        // Beyond this the real renderer's bitmap cannot be made either.
        if ((wide + 4) * (tall + 2) > 16'000'000) return std::nullopt;
        const auto ink_width = std::int32_t(wide);
        const auto ink_height = std::int32_t(tall);
        const MaskSize size = text_mask_size(ink_width, ink_height);
        TextMask mask{std::vector<std::uint8_t>(std::size_t(size.width) * std::size_t(size.height)), size.width,
                      size.height};
        for (std::int32_t y = 1; y < 1 + ink_height; ++y)
            for (std::int32_t x = 2; x < 2 + ink_width; ++x)
                mask.coverage[std::size_t(y) * std::size_t(size.width) + std::size_t(x)] = 255;
        return mask;
    }

    TextRasterizer bind() {
        return [this](std::string_view text, std::int32_t pixel_height) -> std::optional<TextMask> {
            calls.emplace_back(std::string(text), pixel_height);
            if (fail) return std::nullopt;
            return render(text, pixel_height);
        };
    }
};
