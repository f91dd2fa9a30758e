#include "recording/record/frame_scale.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <emmintrin.h>

#include "core/base/bands.h"
#include "core/base/fresh_pages.h"

namespace {

// The vertical pass weights rows in 16-bit fixed point (weights summing to 65,535,
// multiplied into each byte shifted up by 8) and keeps 7 bits below the byte; the
// horizontal pass weights those in 14 bits with _mm_madd_epi16, whose signed 16-bit
// inputs they fit (255 << 7 = 32,640).
constexpr std::int32_t down_total = 65'535;
constexpr int across_bits = 14;
constexpr int middle_bits = 7;
constexpr int final_shift = across_bits + middle_bits;

// One axis: output o sums `span` inputs from first[o] on, span the same for every
// output (short ones padded with zero weights), weights in fixed point.
struct AxisTaps {
    std::size_t span = 1;
    std::vector<std::size_t> first;
    std::vector<std::int32_t> weights;  // span per output
};

// The general resampler's Triangle taps: the filter stretched by the shrink ratio,
// centred on (o + 0.5) x ratio, zero weights trimmed at both ends, normalised; then
// rounded to fixed point summing to total, the rounding's remainder given to the
// largest weight so that a flat colour stays itself. An even span when asked for.
AxisTaps triangle_taps(std::size_t in, std::size_t out, std::int32_t total, bool even_span) {
    std::vector<std::size_t> first(out);
    std::vector<std::size_t> offset(out + 1, 0);
    std::vector<double> weights;
    if (in == out) {
        for (std::size_t o = 0; o < out; ++o) {
            first[o] = o;
            weights.push_back(1.0);
            offset[o + 1] = weights.size();
        }
    } else {
        const double ratio = double(in) / double(out);
        const double stretch = std::max(1.0, ratio);
        std::vector<double> scratch;
        for (std::size_t o = 0; o < out; ++o) {
            const double centre = (double(o) + 0.5) * ratio;
            const std::size_t lo = std::size_t(std::max(std::floor(centre - stretch), 0.0));
            const std::size_t hi = std::min(std::size_t(std::max(std::ceil(centre + stretch), 0.0)), in);
            scratch.clear();
            double total = 0;
            for (std::size_t k = lo; k < hi; ++k) {
                const double x = std::fabs((double(k) + 0.5 - centre) / stretch);
                scratch.push_back(x < 1.0 ? 1.0 - x : 0.0);
                total += scratch.back();
            }
            std::size_t begin = 0, end = scratch.size();
            while (begin < end && scratch[begin] == 0.0) ++begin;
            while (end > begin && scratch[end - 1] == 0.0) --end;
            if (begin == end || total == 0.0) {
                first[o] = std::min(std::size_t(centre), in - 1);
                weights.push_back(1.0);
            } else {
                first[o] = lo + begin;
                for (std::size_t k = begin; k < end; ++k) weights.push_back(scratch[k] / total);
            }
            offset[o + 1] = weights.size();
        }
    }

    AxisTaps taps;
    taps.first = std::move(first);
    for (std::size_t o = 0; o < out; ++o) taps.span = std::max(taps.span, offset[o + 1] - offset[o]);
    if (even_span) taps.span += taps.span % 2;
    taps.weights.assign(out * taps.span, 0);
    for (std::size_t o = 0; o < out; ++o) {
        std::int32_t* q = taps.weights.data() + o * taps.span;
        std::int32_t sum = 0;
        std::size_t largest = 0;
        for (std::size_t k = 0; k < offset[o + 1] - offset[o]; ++k) {
            q[k] = std::int32_t(std::lround(weights[offset[o] + k] * total));
            sum += q[k];
            if (q[k] > q[largest]) largest = k;
        }
        q[largest] += total - sum;
    }
    return taps;
}

// The horizontal weights two at a time, packed for _mm_madd_epi16 (the first in the
// low half).
std::vector<std::int32_t> weight_pairs(const AxisTaps& taps) {
    std::vector<std::int32_t> pairs(taps.weights.size() / 2);
    for (std::size_t i = 0; i < pairs.size(); ++i)
        pairs[i] = std::int32_t(std::uint32_t(std::uint16_t(taps.weights[2 * i])) |
                                std::uint32_t(std::uint16_t(taps.weights[2 * i + 1])) << 16);
    return pairs;
}

// One output row of the vertical pass over `bytes` bytes of each source row: the
// weighted sum of the rows, with 7 bits below the byte. Span is the tap count when
// known at compile time (0: span_at_run), so that the common spans get their loops
// unrolled and their weights kept in registers.
template <std::size_t Span>
void filter_down(const std::uint8_t* const* rows, const std::int32_t* weights, std::size_t span_at_run,
                 std::size_t bytes, std::int16_t* middle) {
    const std::size_t span = Span != 0 ? Span : span_at_run;
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        __m128i lo = zero, hi = zero;
        for (std::size_t k = 0; k < span; ++k) {
            const __m128i w = _mm_set1_epi16(std::int16_t(std::uint16_t(weights[k])));
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
            // Each byte in the high half of a word: the byte times 256.
            lo = _mm_add_epi16(lo, _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, a), w));
            hi = _mm_add_epi16(hi, _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, a), w));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(middle + i), _mm_srli_epi16(lo, 8 - middle_bits));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(middle + i + 8), _mm_srli_epi16(hi, 8 - middle_bits));
    }
    for (; i < bytes; ++i) {
        std::uint32_t sum = 0;
        for (std::size_t k = 0; k < span; ++k)
            sum += (std::uint32_t(rows[k][i]) << 8) * std::uint32_t(weights[k]) >> 16;
        middle[i] = std::int16_t((sum & 0xFFFF) >> (8 - middle_bits));
    }
}

// One output pixel of the horizontal pass: its four channel sums, two neighbouring
// pixels (eight channels) per load.
template <std::size_t Pairs>
inline __m128i pixel_across(const std::int16_t* p, const std::int32_t* pairs, std::size_t count) {
    __m128i acc = _mm_set1_epi32(1 << (final_shift - 1));
    for (std::size_t j = 0; j < (Pairs != 0 ? Pairs : count); ++j) {
        const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j * 8));
        const __m128i channels = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
        acc = _mm_add_epi32(acc, _mm_madd_epi16(channels, _mm_set1_epi32(pairs[j])));
    }
    return _mm_srai_epi32(acc, final_shift);
}

// One output row of the horizontal pass, back to bytes, four pixels per store.
template <std::size_t Pairs>
void filter_across(const std::int16_t* middle, const AxisTaps& taps, const std::int32_t* pairs, std::size_t width,
                   std::uint8_t* out) {
    const std::size_t count = taps.span / 2;
    const std::size_t* first = taps.first.data();
    std::size_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i p0 = pixel_across<Pairs>(middle + first[x] * 4, pairs + x * count, count);
        const __m128i p1 = pixel_across<Pairs>(middle + first[x + 1] * 4, pairs + (x + 1) * count, count);
        const __m128i p2 = pixel_across<Pairs>(middle + first[x + 2] * 4, pairs + (x + 2) * count, count);
        const __m128i p3 = pixel_across<Pairs>(middle + first[x + 3] * 4, pairs + (x + 3) * count, count);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), bytes);
    }
    for (; x < width; ++x) {
        const __m128i sums = pixel_across<Pairs>(middle + first[x] * 4, pairs + x * count, count);
        const __m128i words = _mm_packs_epi32(sums, sums);
        const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
        __builtin_memcpy(out + x * 4, &bytes, 4);
    }
}

using DownPass = void (*)(const std::uint8_t* const*, const std::int32_t*, std::size_t, std::size_t, std::int16_t*);
using AcrossPass = void (*)(const std::int16_t*, const AxisTaps&, const std::int32_t*, std::size_t, std::uint8_t*);

// The passes unrolled for the spans the recorder meets (shrinking by up to about
// 2.5 needs at most six taps), the general loops for the rest.
DownPass pick_down(std::size_t span) {
    switch (span) {
    case 1: return filter_down<1>;
    case 2: return filter_down<2>;
    case 3: return filter_down<3>;
    case 4: return filter_down<4>;
    case 5: return filter_down<5>;
    case 6: return filter_down<6>;
    default: return filter_down<0>;
    }
}

AcrossPass pick_across(std::size_t pairs) {
    switch (pairs) {
    case 1: return filter_across<1>;
    case 2: return filter_across<2>;
    case 3: return filter_across<3>;
    default: return filter_across<0>;
    }
}

}  // namespace

std::vector<std::uint8_t> scale_cropped_frame(const MappedFrameView& frame, std::uint32_t crop_left,
                                              std::uint32_t crop_top, std::uint32_t source_width,
                                              std::uint32_t source_height, std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> out;
    resize_faulting_in_parallel(out, std::size_t(width) * height * 4);
    // The bytes each area row has in the texture, as copy_cropped_rows counts them;
    // the rest of the row is zero.
    const std::size_t bytes =
        frame.texture_width < crop_left
            ? 0
            : std::min(std::size_t(frame.texture_width - crop_left) * 4, std::size_t(source_width) * 4);
    if (bytes == 0 || width == 0 || height == 0) return out;
    const std::uint64_t last_row = std::max<std::uint32_t>(frame.texture_height, 1) - 1;
    auto area_row = [&](std::size_t r) {
        const std::uint64_t row = std::min<std::uint64_t>(std::uint64_t(crop_top) + r, last_row);
        return frame.data + row * frame.row_pitch + std::size_t(crop_left) * 4;
    };

    const AxisTaps across = triangle_taps(source_width, width, 1 << across_bits, true);
    const std::vector<std::int32_t> pairs = weight_pairs(across);
    const AxisTaps down = triangle_taps(source_height, height, down_total, false);
    const DownPass down_pass = pick_down(down.span);
    const AcrossPass across_pass = pick_across(across.span / 2);
    const std::size_t row_work = std::size_t(source_width) * down.span + std::size_t(width) * across.span;
    for_each_band(height, row_work, [&](std::size_t y0, std::size_t y1) {
        // Room for the padded taps past the last pixel; columns the texture lacks stay zero.
        std::vector<std::int16_t> middle((std::size_t(source_width) + across.span) * 4, 0);
        std::vector<const std::uint8_t*> rows(down.span);
        for (std::size_t y = y0; y < y1; ++y) {
            for (std::size_t k = 0; k < down.span; ++k)
                rows[k] = area_row(std::min<std::size_t>(down.first[y] + k, source_height - 1));
            down_pass(rows.data(), down.weights.data() + y * down.span, down.span, bytes, middle.data());
            across_pass(middle.data(), across, pairs.data(), width, out.data() + y * std::size_t(width) * 4);
        }
    });
    return out;
}
