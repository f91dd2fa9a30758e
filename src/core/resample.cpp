#include "core/resample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/compose_threads.h"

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

// Round to the nearest byte, clamped (NaN gives 0), on four lanes.
inline i4 round_bytes(f4 value) {
    const f4 zero = {0, 0, 0, 0};
    const f4 top = {255, 255, 255, 255};
    f4 c = value > zero ? value : zero;
    c = c + 0.5f;
    c = c < top ? c : top;
    return __builtin_convertvector(c, i4);
}

bool all_opaque(const RasterImage& image) {
    for (std::size_t k = 3; k < image.pixels.size(); k += 4)
        if (image.pixels[k] != 255) return false;
    return true;
}

}  // namespace

RasterImage resize_image(const RasterImage& source, std::uint32_t width, std::uint32_t height,
                         ResampleFilter filter) {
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
        for (std::size_t x = 0; x < in_w; ++x) {
            const std::uint8_t* s = src + x * 4;
            const float a = float(s[3]);
            const f4 px = {float(s[0]), float(s[1]), float(s[2]), 1.0f};
            line[x] = opaque ? f4{px[0], px[1], px[2], a} : px * a;
        }
        auto sample = [&](std::size_t o) {
            const float* w = across.weights.data() + across.offset[o];
            const f4* p = line.data() + across.first[o];
            f4 acc = {0, 0, 0, 0};
            for (std::size_t k = 0; k < across.count[o]; ++k) acc += w[k] * p[k];
            return acc;
        };
        std::size_t o = 0;
        // Two outputs at a time keep two independent sums in flight.
        for (; o + 2 <= out_w; o += 2) {
            const f4 a = sample(o);
            const f4 b = sample(o + 1);
            dst[o] = a;
            dst[o + 1] = b;
        }
        for (; o < out_w; ++o) dst[o] = sample(o);
    };

    RasterImage result = blank_raster(width, height);
    for_each_band(out_h, out_w, [&](std::size_t y0, std::size_t y1) {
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
