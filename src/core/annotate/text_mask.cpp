#include "core/annotate/text_mask.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

MaskSize text_mask_size(std::int32_t text_width, std::int32_t text_height) {
    // Saturates instead of overflowing for a text measured near the 32-bit limit.
    const auto grow = [](std::int32_t v, std::int32_t margin) {
        return std::int32_t(std::min<std::int64_t>(std::int64_t(std::max(v, 1)) + margin, INT32_MAX));
    };
    return {grow(text_width, 4), grow(text_height, 2)};
}

TextMask mask_from_bgrx(MaskSize size, std::span<const std::uint8_t> bgrx) {
    TextMask mask{.coverage = {}, .width = size.width, .height = size.height};
    const std::size_t count = std::size_t(size.width) * std::size_t(size.height);
    mask.coverage.resize(count);
    // White text on black: R = G = B, and the red byte is the third of each pixel.
    const std::size_t available = std::min(count, bgrx.size() / 4);
    for (std::size_t i = 0; i < available; ++i) mask.coverage[i] = bgrx[i * 4 + 2];
    return mask;
}
