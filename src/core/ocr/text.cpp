#include "core/ocr/text.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/base/resample.h"
#include "core/base/utf.h"

OcrSize ocr_working_size(std::uint32_t width, std::uint32_t height, std::optional<std::uint32_t> limit) {
    const std::uint32_t largest = std::max(width, height);
    const std::uint32_t l = limit.value_or(default_ocr_max_dimension);
    if (l >= largest) return {width, height};
    const float ratio = float(l) / float(largest);
    const auto side = [ratio](std::uint32_t n) {
        const float scaled = float(n) * ratio;
        // Never above the side itself (a ratio that rounds to 1 near 2^32), never 0.
        const std::uint32_t truncated = scaled >= float(n) ? n : std::uint32_t(scaled);
        return std::max<std::uint32_t>(1, truncated);
    };
    return {side(width), side(height)};
}

std::optional<RasterImage> ocr_scaled_image(const RasterImage& image, std::optional<std::uint32_t> limit) {
    const OcrSize size = ocr_working_size(image.width, image.height, limit);
    if (size == OcrSize{image.width, image.height}) return std::nullopt;
    return resize_image(image, size.width, size.height, ResampleFilter::CatmullRom);
}

bool is_unicode_white_space(char32_t c) {
    // Laid out by hand: the characters side by side.
    // clang-format off
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
        case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
    // clang-format on
}

void OcrText::add_line(std::u16string_view line) {
    if (!text_.empty()) text_ += '\n';
    text_ += utf16_to_utf8_lossy(line);
    // Every White_Space character is a single UTF-16 unit; a surrogate, paired or
    // not, never is one.
    if (blank_)
        blank_ = std::all_of(line.begin(), line.end(), [](char16_t unit) { return is_unicode_white_space(unit); });
}

Result<std::string> OcrText::finish() && {
    if (blank_) return fail(std::string(no_text_found));
    return std::move(text_);
}

std::vector<std::uint8_t> unicode_text_block(std::string_view utf8) {
    const std::u16string units = utf8_to_utf16_lossy(utf8);
    std::vector<std::uint8_t> block;
    block.reserve((units.size() + 1) * 2);
    for (char16_t unit : units) {
        block.push_back(std::uint8_t(unit & 0xFF));
        block.push_back(std::uint8_t(unit >> 8));
    }
    block.insert(block.end(), {0, 0});
    return block;
}

std::string ocr_copied_line(std::string_view text) { return fmt::format("ocr: {} chars copied", text.size()); }
