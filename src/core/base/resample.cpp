#include "core/base/resample.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <numbers>
#include <vector>

#include "core/base/bands.h"
#include "core/base/fresh_pages.h"

namespace {

double filter_support(ResampleFilter filter) {
    switch (filter) {
    case ResampleFilter::Triangle: return 1.0;
    case ResampleFilter::CatmullRom: return 2.0;
    case ResampleFilter::Lanczos3: return 3.0;
    }
    return 1.0;
}

double sinc(double x) {
    if (x == 0.0) return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

double filter_weight(ResampleFilter filter, double x) {
    const double ax = std::fabs(x);
    switch (filter) {
    case ResampleFilter::Triangle: return ax < 1.0 ? 1.0 - ax : 0.0;
    case ResampleFilter::CatmullRom:
        if (ax < 1.0) return (1.5 * ax - 2.5) * ax * ax + 1.0;
        if (ax < 2.0) return ((-0.5 * ax + 2.5) * ax - 4.0) * ax + 2.0;
        return 0.0;
    case ResampleFilter::Lanczos3: return ax < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0;
    }
    return 0.0;
}

// The source samples and normalised weights that make each output sample of one axis.
struct Taps {
    std::vector<std::size_t> first;   // per output: first source index
    std::vector<std::size_t> count;   // per output: number of taps
    std::vector<std::size_t> offset;  // per output: start in weights
    std::vector<float> weights;
};

Taps make_taps(std::size_t in, std::size_t out, ResampleFilter filter) {
    Taps taps;
    taps.first.resize(out);
    taps.count.resize(out);
    taps.offset.resize(out);
    if (in == out) {
        // Same size: each output is its own source sample, weight exactly 1.
        taps.weights.assign(out, 1.0f);
        for (std::size_t o = 0; o < out; ++o) {
            taps.first[o] = o;
            taps.count[o] = 1;
            taps.offset[o] = o;
        }
        return taps;
    }
    const double ratio = double(in) / double(out);
    // Shrinking widens the filter so that every source sample contributes.
    const double stretch = std::max(1.0, ratio);
    const double reach = filter_support(filter) * stretch;
    std::vector<double> scratch;
    for (std::size_t o = 0; o < out; ++o) {
        const double centre = (double(o) + 0.5) * ratio;
        const double lo = std::floor(centre - reach);
        const double hi = std::ceil(centre + reach);
        const std::size_t first = std::size_t(std::max(lo, 0.0));
        const std::size_t last = std::min(std::size_t(std::max(hi, 0.0)), in);  // exclusive
        scratch.clear();
        double total = 0;
        for (std::size_t k = first; k < last; ++k) {
            const double w = filter_weight(filter, (double(k) + 0.5 - centre) / stretch);
            scratch.push_back(w);
            total += w;
        }
        // Trim zero weights at both ends so the inner loops stay short.
        std::size_t begin = 0, end = scratch.size();
        while (begin < end && scratch[begin] == 0.0) ++begin;
        while (end > begin && scratch[end - 1] == 0.0) --end;
        if (begin == end || total == 0.0) {
            // Nothing reaches this sample (cannot happen for these filters): nearest.
            const std::size_t nearest = std::min(std::size_t(centre), in - 1);
            taps.first[o] = nearest;
            taps.count[o] = 1;
            taps.offset[o] = taps.weights.size();
            taps.weights.push_back(1.0f);
            continue;
        }
        taps.first[o] = first + begin;
        taps.count[o] = end - begin;
        taps.offset[o] = taps.weights.size();
        for (std::size_t k = begin; k < end; ++k) taps.weights.push_back(float(scratch[k] / total));
    }
    return taps;
}

typedef float f4 __attribute__((vector_size(16)));
typedef std::int32_t i4 __attribute__((vector_size(16)));
typedef std::uint8_t u8x4 __attribute__((vector_size(4)));

// Round to the nearest byte, clamped (NaN gives 0), on four lanes.
inline i4 round_bytes(f4 value) {
    const f4 zero = {0, 0, 0, 0};
    const f4 top = {255, 255, 255, 255};
    f4 c = value > zero ? value : zero;
    c = c + 0.5f;
    c = c < top ? c : top;
    return __builtin_convertvector(c, i4);
}

// Blocks of pixels are ANDed together without a branch per pixel, so that the check
// runs at memory speed; bands of rows are checked at once.
bool opaque_span(const std::uint8_t* p, std::size_t n) {
    constexpr std::size_t block = 256;
    std::size_t i = 0;
    for (; i + block <= n; i += block) {
        std::uint32_t all = 0xFFFFFFFFu;
        for (std::size_t k = 0; k < block; ++k) {
            std::uint32_t v;
            std::memcpy(&v, p + (i + k) * 4, 4);
            all &= v;
        }
        if ((all >> 24) != 255) return false;  // alpha is the highest byte
    }
    for (; i < n; ++i)
        if (p[i * 4 + 3] != 255) return false;
    return true;
}

bool all_opaque(const RasterImage& image) {
    const std::size_t row = std::size_t(image.width) * 4;
    std::atomic<bool> opaque{true};
    for_each_band(image.height, image.width, [&](std::size_t y0, std::size_t y1) {
        if (!opaque.load(std::memory_order_relaxed)) return;  // another band found one
        if (!opaque_span(image.pixels.data() + y0 * row, (y1 - y0) * image.width))
            opaque.store(false, std::memory_order_relaxed);
    });
    return opaque.load();
}

}  // namespace

RasterImage resize_image(const RasterImage& source, std::uint32_t width, std::uint32_t height, ResampleFilter filter) {
    return resize_image(source, width, height, filter, {});
}

RasterImage resize_image(const RasterImage& source, std::uint32_t width, std::uint32_t height, ResampleFilter filter,
                         std::vector<std::uint8_t> storage) {
    if (width == 0 || height == 0 || source.empty()) return blank_raster(width, height);
    if (width == source.width && height == source.height) return source;
    const std::size_t in_w = source.width;
    const std::size_t in_h = source.height;
    const std::size_t out_w = width;
    const std::size_t out_h = height;
    const Taps across = make_taps(in_w, out_w, filter);
    const Taps down = make_taps(in_h, out_h, filter);
    // Colours are weighted by alpha (premultiplied) so that transparent pixels lend no
    // colour to their neighbours; an opaque picture needs no weighting at all.
    const bool opaque = all_opaque(source);

    // Rows of the horizontal pass, one vector (R, G, B, A) per pixel, are made on
    // demand into a small ring per band: an output row needs a contiguous window of
    // source rows and the windows move down (trimmed zero weights can make one start a
    // row or two back), so a band makes most rows it needs once, and they stay in
    // cache for the vertical pass.
    std::size_t ring_rows = 1;
    for (std::size_t y = 0; y < out_h; ++y) ring_rows = std::max(ring_rows, down.count[y]);
    auto make_row = [&](std::size_t y, std::vector<f4>& line, f4* dst) {
        const std::uint8_t* src = source.pixels.data() + y * in_w * 4;
        auto pixel = [&](std::size_t x) {
            u8x4 bytes;
            std::memcpy(&bytes, src + x * 4, 4);
            return __builtin_convertvector(bytes, f4);
        };
        if (opaque) {
            // Four pixels at a time: bytes widened to 32 bits, then converted.
            std::size_t x = 0;
            const __m128i zero = _mm_setzero_si128();
            for (; x + 4 <= in_w; x += 4) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x * 4));
                const __m128i lo = _mm_unpacklo_epi8(bytes, zero);
                const __m128i hi = _mm_unpackhi_epi8(bytes, zero);
                line[x] = f4(_mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)));
                line[x + 1] = f4(_mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)));
                line[x + 2] = f4(_mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)));
                line[x + 3] = f4(_mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero)));
            }
            for (; x < in_w; ++x) line[x] = pixel(x);
        } else {
            for (std::size_t x = 0; x < in_w; ++x) {
                const f4 px = pixel(x);
                line[x] = f4{px[0], px[1], px[2], 1.0f} * px[3];
            }
        }
        // Each output sums its taps in order; four outputs at a time keep four
        // independent sums in flight, over the taps they all have, then each finishes
        // its own.
        auto sum = [&](std::size_t o, std::size_t k0, std::size_t k1, f4 acc) {
            const float* w = across.weights.data() + across.offset[o];
            const f4* p = line.data() + across.first[o];
            for (std::size_t k = k0; k < k1; ++k) acc += w[k] * p[k];
            return acc;
        };
        std::size_t o = 0;
        for (; o + 4 <= out_w; o += 4) {
            const std::size_t common = std::min(std::min(across.count[o], across.count[o + 1]),
                                                std::min(across.count[o + 2], across.count[o + 3]));
            const float* w0 = across.weights.data() + across.offset[o];
            const float* w1 = across.weights.data() + across.offset[o + 1];
            const float* w2 = across.weights.data() + across.offset[o + 2];
            const float* w3 = across.weights.data() + across.offset[o + 3];
            const f4* p0 = line.data() + across.first[o];
            const f4* p1 = line.data() + across.first[o + 1];
            const f4* p2 = line.data() + across.first[o + 2];
            const f4* p3 = line.data() + across.first[o + 3];
            f4 a0 = {0, 0, 0, 0}, a1 = a0, a2 = a0, a3 = a0;
            for (std::size_t k = 0; k < common; ++k) {
                a0 += w0[k] * p0[k];
                a1 += w1[k] * p1[k];
                a2 += w2[k] * p2[k];
                a3 += w3[k] * p3[k];
            }
            dst[o] = sum(o, common, across.count[o], a0);
            dst[o + 1] = sum(o + 1, common, across.count[o + 1], a1);
            dst[o + 2] = sum(o + 2, common, across.count[o + 2], a2);
            dst[o + 3] = sum(o + 3, common, across.count[o + 3], a3);
        }
        for (; o < out_w; ++o) dst[o] = sum(o, 0, across.count[o], f4{0, 0, 0, 0});
    };

    // The work behind one output row: its share of the horizontal pass (every source
    // row, each converted and filtered across) plus its vertical taps. A big reduction
    // does most of its work in the horizontal pass, so the output width alone would
    // leave it on one thread.
    const std::size_t total_work = in_h * (in_w + across.weights.size()) + out_w * down.weights.size();
    const std::size_t row_work = std::max<std::size_t>(1, total_work / out_h);

    RasterImage result;
    result.width = width;
    result.height = height;
    result.pixels = std::move(storage);
    resize_faulting_in_parallel(result.pixels, out_w * out_h * 4);
    for_each_band(out_h, row_work, [&](std::size_t y0, std::size_t y1) {
        std::vector<f4> line(in_w);
        std::vector<f4> ring(ring_rows * out_w);
        // Which source row each slot holds. Windows are contiguous and never longer
        // than the ring, so the rows of one window occupy distinct slots.
        std::vector<std::size_t> held(ring_rows, SIZE_MAX);
        std::vector<const f4*> rows;
        for (std::size_t y = y0; y < y1; ++y) {
            const float* w = down.weights.data() + down.offset[y];
            const std::size_t first = down.first[y];
            const std::size_t count = down.count[y];
            for (std::size_t r = first; r < first + count; ++r) {
                if (held[r % ring_rows] == r) continue;
                make_row(r, line, ring.data() + (r % ring_rows) * out_w);
                held[r % ring_rows] = r;
            }
            rows.resize(count);
            for (std::size_t k = 0; k < count; ++k) rows[k] = ring.data() + ((first + k) % ring_rows) * out_w;
            // Each output pixel sums its column's taps in a register, then goes back
            // to straight bytes.
            std::uint8_t* out = result.pixels.data() + y * out_w * 4;
            auto store = [&](std::size_t x, f4 px) {
                if (!opaque) {
                    // A pixel that has vanished keeps black as its colour.
                    const float a = px[3];
                    px = a > 0.0f ? px / a : f4{0, 0, 0, 0};
                    px[3] = a;
                }
                const i4 bytes = round_bytes(px);
                const std::uint32_t packed = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                                             std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
                std::memcpy(out + x * 4, &packed, 4);
            };
            std::size_t x = 0;
            // Four pixels at a time: four independent sums (each in tap order) in flight.
            for (; x + 4 <= out_w; x += 4) {
                f4 p0 = {0, 0, 0, 0}, p1 = p0, p2 = p0, p3 = p0;
                for (std::size_t k = 0; k < count; ++k) {
                    const f4* row = rows[k] + x;
                    p0 += w[k] * row[0];
                    p1 += w[k] * row[1];
                    p2 += w[k] * row[2];
                    p3 += w[k] * row[3];
                }
                store(x, p0);
                store(x + 1, p1);
                store(x + 2, p2);
                store(x + 3, p3);
            }
            for (; x < out_w; ++x) {
                f4 px = {0, 0, 0, 0};
                for (std::size_t k = 0; k < count; ++k) px += w[k] * rows[k][x];
                store(x, px);
            }
        }
    });
    return result;
}
