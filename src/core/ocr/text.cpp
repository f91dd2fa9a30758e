/*
 * Implements the recognition rules that do not depend on the engine: the working size and band
 * plan for a limit, the scaled copy, line boxes and the band that keeps each line, line joining
 * with its blank test, and the clipboard bytes and report line. Both ocr_read_plan and
 * ocr_scaled_image derive their size from ocr_working_size with the same limit, so the plan's
 * bands describe the picture that is actually read.
 */
#include "core/ocr/text.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "core/base/resample.h"
#include "core/base/utf.h"

namespace {

std::uint32_t effective_limit(std::optional<std::uint32_t> limit) {
    // nullopt becomes 2600 and 0 becomes 1, so later arithmetic never meets a zero limit and the
    // band step stays at least 1.
    return std::max<std::uint32_t>(1, limit.value_or(default_ocr_max_dimension));
}

}  // namespace

OcrSize ocr_working_size(std::uint32_t width, std::uint32_t height, std::optional<std::uint32_t> limit) {
    const std::uint32_t l = effective_limit(limit);
    if (width <= l) return {width, height};
    // For example, 5200×3000 under limit 2600 gives a ratio of 0.5, a height of 1500 and a size of
    // 2600×1500.
    const float ratio = float(l) / float(width);
    const float scaled = float(height) * ratio;
    // Never above the side itself (a ratio that rounds to 1 near 2^32), never 0.
    const std::uint32_t truncated = scaled >= float(height) ? height : std::uint32_t(scaled);
    return {l, std::max<std::uint32_t>(1, truncated)};
}

OcrReadPlan ocr_read_plan(std::uint32_t width, std::uint32_t height, std::optional<std::uint32_t> limit) {
    const std::uint32_t l = effective_limit(limit);
    OcrReadPlan plan{.size = ocr_working_size(width, height, limit), .bands = {}};
    const std::uint32_t h = plan.size.height;
    constexpr double above = -std::numeric_limits<double>::infinity();
    constexpr double below = std::numeric_limits<double>::infinity();
    if (h <= l) {
        plan.bands.push_back({.top = 0, .height = h, .keep_from = above, .keep_to = below});
        return plan;
    }
    // Engines report limits in the thousands; a limit too small for the overlap
    // still advances by at least half a band.
    const std::uint32_t overlap = std::min(ocr_band_overlap, l / 2);
    const std::uint32_t step = l - overlap;
    // For example, a height of 6000 under limit 2600 gives a step of 2400 and three bands: top 0
    // with 2600 rows keeping up to 2500, top 2400 with 2600 rows keeping [2500, 4900), and top
    // 4800 with 1200 rows keeping from 4900. top is 64-bit so top + step cannot wrap for heights
    // near 2^32.
    for (std::uint64_t top = 0;; top += step) {
        const auto band_top = std::uint32_t(top);
        const std::uint32_t band_height = std::uint32_t(std::min<std::uint64_t>(l, h - top));
        // Each overlap is `overlap` rows from the lower band's top; the two bands
        // part half way into it.
        const double from = plan.bands.empty() ? above : double(band_top) + double(overlap) / 2;
        // A band that is not last is a full l rows, so the next top (top + step) stays below h and
        // h - top never underflows.
        const bool last = top + band_height >= h;
        const double to = last ? below : double(top + step) + double(overlap) / 2;
        plan.bands.push_back({.top = band_top, .height = band_height, .keep_from = from, .keep_to = to});
        if (last) break;
    }
    return plan;
}

std::optional<RasterImage> ocr_scaled_image(const RasterImage& image, std::optional<std::uint32_t> limit) {
    const OcrSize size = ocr_working_size(image.width, image.height, limit);
    // Equal sizes mean no scaling is needed, so the caller reads its own picture.
    if (size == OcrSize{image.width, image.height}) return std::nullopt;
    return resize_image(image, size.width, size.height, ResampleFilter::CatmullRom);
}

std::optional<OcrBox> ocr_line_box(const std::vector<OcrBox>& words) {
    if (words.empty()) return std::nullopt;
    // The extent is seeded from the first word rather than from zero, so a line away from the
    // origin is not stretched to reach it.
    float left = words.front().x, top = words.front().y;
    float right = left + words.front().width, bottom = top + words.front().height;
    for (const OcrBox& word : words) {
        left = std::min(left, word.x);
        top = std::min(top, word.y);
        right = std::max(right, word.x + word.width);
        bottom = std::max(bottom, word.y + word.height);
    }
    return OcrBox{left, top, right - left, bottom - top};
}

bool ocr_band_keeps(const OcrBand& band, const std::optional<OcrBox>& box) {
    if (!box) return true;
    // Adding band.top moves the centre from the band's rows into the working picture's rows. For
    // example, with a band top of 2400, a box y of 90 and a height of 20, the centre is 2500; the
    // earlier band's keep_to of 2500 excludes it and this band's keep_from of 2500 takes it, so
    // exactly one band keeps it.
    const double centre = double(band.top) + double(box->y) + double(box->height) / 2;
    return centre >= band.keep_from && centre < band.keep_to;
}

bool is_unicode_white_space(char32_t c) {
    // Laid out by hand: the characters side by side.
    // clang-format off
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
        case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            // The run U+2000 to U+200A is tested as a range instead of being listed case by case.
            return c >= 0x2000 && c <= 0x200A;
    }
    // clang-format on
}

void OcrText::add_line(std::u16string_view line) {
    // The separator depends on text_, not on blank_: lines "a", "" and "b" join as "a\n\nb", but a
    // leading empty line adds nothing.
    if (!text_.empty()) text_ += '\n';
    text_ += utf16_to_utf8_lossy(line);
    // Every White_Space character is a single UTF-16 unit; a surrogate, paired or
    // not, never is one.
    if (blank_)
        blank_ = std::all_of(line.begin(), line.end(), [](char16_t unit) { return is_unicode_white_space(unit); });
}

Result<std::string> OcrText::finish() && {
    // Blank covers both no lines at all and lines that hold only white space.
    if (blank_) return fail(std::string(no_text_found));
    return std::move(text_);
}

std::vector<std::uint8_t> unicode_text_block(std::string_view utf8) {
    const std::u16string units = utf8_to_utf16_lossy(utf8);
    std::vector<std::uint8_t> block;
    // Reserves room for the units plus the terminator at two bytes each; each carriage return that
    // is added grows the block beyond this.
    block.reserve((units.size() + 1) * 2);
    const auto put = [&block](char16_t unit) {
        // Low byte first: 'A' (0x0041) is stored as 41 00.
        block.push_back(std::uint8_t(unit & 0xFF));
        block.push_back(std::uint8_t(unit >> 8));
    };
    // Classic edit controls and older programs break lines only at CR-LF.
    for (std::size_t i = 0; i < units.size(); ++i) {
        // For example, "a\nb" becomes a, CR, LF, b, while "a\r\nb" keeps its single CR.
        if (units[i] == u'\n' && (i == 0 || units[i - 1] != u'\r')) put(u'\r');
        put(units[i]);
    }
    block.insert(block.end(), {0, 0});
    return block;
}

// size() counts UTF-8 bytes, so "é" is reported as 2 chars.
std::string ocr_copied_line(std::string_view text) { return fmt::format("ocr: {} chars copied", text.size()); }
