#include "core/resample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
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

std::uint8_t round_byte(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 254.5f) return 255;
    return std::uint8_t(value + 0.5f);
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

    // Horizontal pass into premultiplied floats: (R*A, G*A, B*A, A) per pixel.
    std::vector<float> middle(out_w * in_h * 4);
    for_each_band(in_h, 16, [&](std::size_t y0, std::size_t y1) {
        for (std::size_t y = y0; y < y1; ++y) {
            const std::uint8_t* src = source.pixels.data() + y * in_w * 4;
            float* dst = middle.data() + y * out_w * 4;
            for (std::size_t o = 0; o < out_w; ++o) {
                const float* w = across.weights.data() + across.offset[o];
                const std::uint8_t* s = src + across.first[o] * 4;
                float r = 0, g = 0, b = 0, a = 0;
                for (std::size_t k = 0; k < across.count[o]; ++k) {
                    const float alpha = float(s[k * 4 + 3]);
                    const float wa = w[k] * alpha;
                    r += wa * float(s[k * 4 + 0]);
                    g += wa * float(s[k * 4 + 1]);
                    b += wa * float(s[k * 4 + 2]);
                    a += wa;
                }
                dst[o * 4 + 0] = r;
                dst[o * 4 + 1] = g;
                dst[o * 4 + 2] = b;
                dst[o * 4 + 3] = a;
            }
        }
    });

    // Vertical pass: weighted rows summed along the row, then back to straight bytes.
    RasterImage result = blank_raster(width, height);
    for_each_band(out_h, 16, [&](std::size_t y0, std::size_t y1) {
        std::vector<float> acc(out_w * 4);
        for (std::size_t y = y0; y < y1; ++y) {
            std::fill(acc.begin(), acc.end(), 0.0f);
            const float* w = down.weights.data() + down.offset[y];
            for (std::size_t k = 0; k < down.count[y]; ++k) {
                const float* row = middle.data() + (down.first[y] + k) * out_w * 4;
                const float wk = w[k];
                for (std::size_t x = 0; x < out_w * 4; ++x) acc[x] += wk * row[x];
            }
            std::uint8_t* out = result.pixels.data() + y * out_w * 4;
            for (std::size_t x = 0; x < out_w; ++x) {
                const float a = acc[x * 4 + 3];
                const std::uint8_t alpha = round_byte(a);
                out[x * 4 + 3] = alpha;
                if (!(a > 0.0f)) continue;  // colour of a vanished pixel: black
                for (int c = 0; c < 3; ++c) out[x * 4 + c] = round_byte(acc[x * 4 + c] / a);
            }
        }
    });
    return result;
}
