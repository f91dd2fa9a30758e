/*
 * Derives backdrop styles from a captured image. The capture is first reduced to a 64x64 thumbnail
 * by averaging areas, or by interpolating where the image is smaller than 64 on an axis. The
 * thumbnail's opaque, fairly saturated, mid-lightness pixels then feed a 24-bin hue histogram,
 * whose heaviest bin gives a dominant hue, or 232 when no bin is heavy enough. build_matte_styles
 * runs these steps in that order and turns HSL colours at offsets from that hue into gradients and
 * blobs; Slate, Paper and None use fixed colours or none.
 */
#include "core/styles/styles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace {

constexpr std::uint32_t thumb_side = 64;

// Float to unsigned index, toward zero, saturating (negative and NaN give 0).
std::uint64_t to_index(float value) {
    if (!(value > 0.0f)) return 0;
    // This constant is 2^64; anything at or above it saturates.
    if (value >= 18446744073709551616.0f) return UINT64_MAX;
    return std::uint64_t(value);
}

// Keeps the sign, so -1.25 gives -0.25; the spans below only pass values that are not negative.
float fraction(float value) { return value - std::trunc(value); }

std::uint8_t truncate_byte(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return std::uint8_t(value);
}

// One axis of the area-averaging reduction: the span [first, last) of source lines
// for output line o, and the fraction used when that span is empty.
struct Span {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    float f = 0;
};

// The example size 100 gives ratio 1.5625. For o=1, v0=1.5625 and v1=3.125, so the span is [2, 4).
// For size 32 the ratio is 0.5: o=0 gives [0, 1), while o=3 gives v0=1.5 and v1=2.0, an empty span
// at 2 with f=(0.5+0)/2=0.25.
Span thumbnail_span(std::uint32_t o, float ratio, std::uint32_t size) {
    const float v0 = float(o) * ratio;
    const float v1 = v0 + ratio;
    Span span;
    // Capping first at size-1 means that an empty span, where last equals first, still leaves
    // lines last-1 and last inside the image. last is at least 1 there, because v0 > 0 for o > 0.
    span.first = std::min<std::uint64_t>(to_index(std::ceil(v0)), size - 1);
    // The clamp keeps last from falling below first or passing the image edge.
    span.last = std::clamp<std::uint64_t>(to_index(std::ceil(v1)), span.first, size);
    span.f = (fraction(v0) + fraction(v1)) / 2.0f;
    return span;
}

}  // namespace

RasterImage matte_thumbnail(const RasterImage& capture) {
    RasterImage thumb = blank_raster(thumb_side, thumb_side);
    if (capture.empty()) return thumb;
    const std::uint32_t w = capture.width;
    const std::uint32_t h = capture.height;
    const float rx = float(w) / 64.0f;
    const float ry = float(h) / 64.0f;
    std::array<Span, thumb_side> columns;
    // Column spans depend only on ox, so they are computed once and reused for every output row.
    for (std::uint32_t ox = 0; ox < thumb_side; ++ox) columns[ox] = thumbnail_span(ox, rx, w);

    // Returns a widened value so that the sums below cannot overflow a byte.
    auto at = [&](std::uint64_t x, std::uint64_t y, int c) -> std::uint64_t {
        return capture.pixels[(std::size_t(y) * w + std::size_t(x)) * 4 + std::size_t(c)];
    };

    for (std::uint32_t oy = 0; oy < thumb_side; ++oy) {
        const Span rows = thumbnail_span(oy, ry, h);
        for (std::uint32_t ox = 0; ox < thumb_side; ++ox) {
            const Span& cols = columns[ox];
            std::uint8_t* out = thumb.row(oy) + std::size_t(ox) * 4;
            const bool has_rows = rows.last > rows.first;
            const bool has_cols = cols.last > cols.first;
            if (has_rows && has_cols) {
                // Rounded mean of the block, all four channels in one pass.
                std::uint64_t sum[4] = {0, 0, 0, 0};
                for (std::uint64_t y = rows.first; y < rows.last; ++y) {
                    const std::uint8_t* px = capture.pixels.data() + (std::size_t(y) * w + cols.first) * 4;
                    for (std::uint64_t x = cols.first; x < cols.last; ++x, px += 4)
                        for (int c = 0; c < 4; ++c) sum[c] += px[c];
                }
                const std::uint64_t n = (rows.last - rows.first) * (cols.last - cols.first);
                // Adding n/2 rounds half up; for example, sum 5 over n=2 gives 3.
                for (int c = 0; c < 4; ++c) out[c] = std::uint8_t(std::min<std::uint64_t>((sum[c] + n / 2) / n, 255));
                continue;
            }
            for (int c = 0; c < 4; ++c) {
                if (has_rows) {
                    // Narrower than 64: mix the two columns around the empty span.
                    std::uint64_t left = 0, right = 0;
                    for (std::uint64_t y = rows.first; y < rows.last; ++y) {
                        left += at(cols.last - 1, y, c);
                        right += at(cols.last, y, c);
                    }
                    const float n = float(rows.last - rows.first);
                    // Dividing by n turns both column sums into averages, and f weights the
                    // right-hand column.
                    out[c] = truncate_byte((1.0f - cols.f) / n * float(left) + cols.f / n * float(right));
                } else if (has_cols) {
                    // Lower than 64: mix the two rows around the empty span.
                    std::uint64_t upper = 0, lower = 0;
                    for (std::uint64_t x = cols.first; x < cols.last; ++x) {
                        upper += at(x, rows.last - 1, c);
                        lower += at(x, rows.last, c);
                    }
                    const float n = float(cols.last - cols.first);
                    out[c] = truncate_byte((1.0f - rows.f) / n * float(upper) + rows.f / n * float(lower));
                } else {
                    // Both spans are empty, so the value is a bilinear mix of the four pixels
                    // around the point.
                    const float fx = cols.f;
                    const float fy = rows.f;
                    const std::uint64_t x = cols.last;
                    const std::uint64_t y = rows.last;
                    out[c] = truncate_byte((1.0f - fx) * (1.0f - fy) * float(at(x - 1, y - 1, c)) +
                                           fx * (1.0f - fy) * float(at(x, y - 1, c)) +
                                           (1.0f - fx) * fy * float(at(x - 1, y, c)) + fx * fy * float(at(x, y, c)));
                }
            }
        }
    }
    return thumb;
}

// The hue, saturation and lightness are computed the HSL way; each bin covers 15 degrees.
float find_dominant_hue(const RasterImage& thumbnail) {
    std::array<float, 24> weight{};
    std::array<float, 24> hue_sum{};
    const std::size_t count = std::size_t(thumbnail.width) * thumbnail.height;
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint8_t* px = thumbnail.pixels.data() + k * 4;
        // Pixels with alpha at or below 199 are skipped.
        if (px[3] <= 199) continue;
        const float r = float(px[0]) / 255.0f;
        const float g = float(px[1]) / 255.0f;
        const float b = float(px[2]) / 255.0f;
        const float max = std::max({r, g, b});
        const float min = std::min({r, g, b});
        const float lightness = (max + min) * 0.5f;
        if (max == min) continue;
        const float d = max - min;
        float h6;
        // fmod keeps the sign, so a red-dominant pixel with b > g gives a negative hue. For
        // example, r=1, g=0, b=0.5 gives h6=-0.5, a hue of -30, then 330 at the fix-up below,
        // which lands in bin 22.
        if (max == r) h6 = std::fmod((g - b) / d, 6.0f);
        else if (max == g) h6 = (b - r) / d + 2.0f;
        else h6 = (r - g) / d + 4.0f;
        float hue = std::fmod(h6 * 60.0f, 360.0f);
        const float saturation = lightness > 0.5f ? d / (2.0f - max - min) : d / (max + min);
        if (!(saturation > 0.25f && lightness >= 0.15f && lightness < 0.85f)) continue;
        if (hue < 0.0f) hue += 360.0f;
        // The min keeps a hue that rounds up to 360 inside bin 23.
        const std::size_t bin = std::min<std::size_t>(to_index(hue / 360.0f * 24.0f), 23);
        // Weight grows with saturation and is greatest at lightness 0.5.
        const float w = saturation * (1.0f - std::fabs(lightness - 0.5f));
        weight[bin] += w;
        hue_sum[bin] += w * hue;
    }
    // Largest weight; the higher bin wins a tie (so an empty histogram picks bin 23).
    std::size_t winner = 0;
    for (std::size_t bin = 1; bin < weight.size(); ++bin)
        if (weight[bin] >= weight[winner]) winner = bin;
    // The result is the weighted mean hue of the winning bin, used only when that bin's weight
    // exceeds 6.
    if (weight[winner] > 6.0f) return hue_sum[winner] / weight[winner];
    return 232.0f;
}

// Wraps the hue into [0, 360) and picks the 60-degree sector. For example, hue 120 with s=1 and
// l=0.5 gives chroma 1, m 0, sector 2 and x 0, which makes (0, 1, 0).
MatteColor hsl_to_rgb(float hue, float s, float l) {
    const float chroma = (1.0f - std::fabs(2.0f * l - 1.0f)) * s;
    const float m = l - chroma / 2.0f;
    float h = std::fmod(hue, 360.0f);
    if (h < 0.0f) h += 360.0f;
    h = h / 60.0f;
    const float x = (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f)) * chroma;
    MatteColor c;
    switch (to_index(h)) {
    case 0: c = {chroma, x, 0.0f}; break;
    case 1: c = {x, chroma, 0.0f}; break;
    case 2: c = {0.0f, chroma, x}; break;
    case 3: c = {0.0f, x, chroma}; break;
    case 4: c = {x, 0.0f, chroma}; break;
    default: c = {chroma, 0.0f, x}; break;
    }
    return {c.r + m, c.g + m, c.b + m};
}

// Hue offsets such as d - 55 may fall below zero or pass 360; hsl_to_rgb wraps them.
std::vector<MatteStyle> build_matte_styles(const RasterImage& capture) {
    const float d = find_dominant_hue(matte_thumbnail(capture));
    auto gradient = [](MatteColor from, MatteColor to) { return MatteFill{MatteFill::Gradient{from, to}}; };
    auto blob = [](float x, float y, float radius, MatteColor c) { return MatteBlob{x, y, radius, c.r, c.g, c.b}; };
    std::vector<MatteStyle> styles;
    styles.reserve(matte_style_count);
    styles.push_back({gradient(hsl_to_rgb(d - 14.0f, 0.58f, 0.66f), hsl_to_rgb(d + 32.0f, 0.52f, 0.40f)), "Adaptive"});
    styles.push_back({gradient(hsl_to_rgb(d + 10.0f, 0.45f, 0.30f), hsl_to_rgb(d - 30.0f, 0.55f, 0.12f)), "Deep"});
    styles.push_back({MatteFill{MatteFill::Blobs{{blob(0.12f, 0.15f, 0.60f, hsl_to_rgb(d + 40.0f, 0.65f, 0.46f)),
                                                  blob(0.88f, 0.22f, 0.52f, hsl_to_rgb(d - 55.0f, 0.60f, 0.40f)),
                                                  blob(0.50f, 0.98f, 0.55f, hsl_to_rgb(d + 165.0f, 0.36f, 0.26f))},
                                                 hsl_to_rgb(d, 0.35f, 0.15f)}},
                      "Aurora"});
    styles.push_back({gradient(hsl_to_rgb(222.0f, 0.12f, 0.24f), hsl_to_rgb(222.0f, 0.14f, 0.09f)), "Slate"});
    styles.push_back({gradient(hsl_to_rgb(40.0f, 0.28f, 0.96f), hsl_to_rgb(222.0f, 0.16f, 0.86f)), "Paper"});
    styles.push_back({gradient(hsl_to_rgb(d + 150.0f, 0.62f, 0.58f), hsl_to_rgb(d + 200.0f, 0.68f, 0.34f)), "Pop"});
    styles.push_back({MatteFill{MatteFill::None{}}, "None"});
    return styles;
}
