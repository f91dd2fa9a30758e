/*
 * Each axis gets one Weights entry per output sample from weights_for, which builds it from
 * filter_weight and filter_support. resize_image runs a horizontal pass into a float buffer that
 * is the target width by the source height. A vertical pass over that buffer then clamps and
 * rounds each channel to a byte. Colours are premultiplied by alpha unless every source alpha is
 * 255, and are divided back after the vertical pass.
 */
#pragma once
// The resampler written plainly: the same weights and the same float sums in the same
// order as src/core/base/resample.cpp, one pixel and one channel at a time, no threads, no
// row cache. Tests compare the fast resampler against it byte for byte; the reference
// composition uses it for its upscale. Header-only for the benchmark executable.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "core/base/resample.h"

namespace reference {

// Each kernel is zero from its support outward, matching filter_support, so weights outside
// weights_for's range would add nothing.
inline double filter_weight(ResampleFilter filter, double x) {
    const double ax = std::fabs(x);
    // The zero case is guarded because sin(0)/0 would be NaN, and the limit there is 1.
    auto sinc = [](double v) { return v == 0.0 ? 1.0 : std::sin(std::numbers::pi * v) / (std::numbers::pi * v); };
    switch (filter) {
    case ResampleFilter::Triangle: return ax < 1.0 ? 1.0 - ax : 0.0;
    case ResampleFilter::CatmullRom:
        // Both pieces meet at ax = 1 with value 0, and the outer piece also reaches 0 at ax = 2,
        // so the kernel is continuous: 1 at the centre, 0 at every other whole distance.
        if (ax < 1.0) return (1.5 * ax - 2.5) * ax * ax + 1.0;
        if (ax < 2.0) return ((-0.5 * ax + 2.5) * ax - 4.0) * ax + 2.0;
        return 0.0;
    case ResampleFilter::Lanczos3: return ax < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0;
    }
    return 0.0;
}

// Half-width of the kernel in source pixels before any stretching for a downscale.
inline double filter_support(ResampleFilter filter) {
    return filter == ResampleFilter::Triangle ? 1.0 : filter == ResampleFilter::CatmullRom ? 2.0 : 3.0;
}

// The source indices and normalised weights of output sample o along one axis.
struct Weights {
    std::size_t first = 0;
    std::vector<float> w;
};

inline Weights weights_for(std::size_t in, std::size_t out, std::size_t o, ResampleFilter filter) {
    // Sample o takes source pixel o alone with weight 1, which covers one axis keeping its size
    // while the other changes.
    if (in == out) return {o, {1.0f}};  // an unchanged axis is copied
    const double ratio = double(in) / double(out);
    // Shrinking widens the kernel by the ratio so that every source pixel still contributes;
    // enlarging keeps the kernel's own width.
    const double stretch = std::max(1.0, ratio);
    const double reach = filter_support(filter) * stretch;
    // For example, with in 5 and out 10 and the triangle filter, o = 0 has centre 0.25 and range
    // [0, 2). The raw weights are 0.75 and 0, which normalise to 1 and 0, so the edge pixel
    // repeats.
    const double centre = (double(o) + 0.5) * ratio;
    // Clamped at 0 while still a double, since converting a negative double to size_t is
    // undefined.
    const std::size_t first = std::size_t(std::max(std::floor(centre - reach), 0.0));
    const std::size_t last = std::min(std::size_t(std::max(std::ceil(centre + reach), 0.0)), in);
    std::vector<double> raw;
    double total = 0;
    for (std::size_t k = first; k < last; ++k) {
        raw.push_back(filter_weight(filter, (double(k) + 0.5 - centre) / stretch));
        total += raw.back();
    }
    Weights result{first, {}};
    // Dividing by the total makes the weights sum to 1 even where the range was cut at an edge.
    for (double w : raw) result.w.push_back(float(w / total));
    return result;
}

// The caller's cast truncates, so adding 0.5 rounds half up: 127.5 gives 128, and anything below 0
// gives 0.
inline float round_half_up(float value) {
    float c = value > 0.0f ? value : 0.0f;
    c = c + 0.5f;
    return c < 255.0f ? c : 255.0f;
}

inline RasterImage resize_image(const RasterImage& source, std::uint32_t width, std::uint32_t height,
                                ResampleFilter filter) {
    if (width == 0 || height == 0 || source.empty()) return blank_raster(width, height);
    // Same size returns the source as it is, with no rounding.
    if (width == source.width && height == source.height) return source;
    const std::size_t in_w = source.width, in_h = source.height;
    bool opaque = true;
    // Alpha bytes sit at every fourth index from 3; a single alpha below 255 turns premultiplying
    // on.
    for (std::size_t k = 3; k < source.pixels.size(); k += 4) opaque = opaque && source.pixels[k] == 255;

    std::vector<Weights> across, down;
    for (std::size_t o = 0; o < width; ++o) across.push_back(weights_for(in_w, width, o, filter));
    for (std::size_t o = 0; o < height; ++o) down.push_back(weights_for(in_h, height, o, filter));

    // Horizontal: colours weighted by alpha unless every pixel is opaque.
    std::vector<float> middle(std::size_t(width) * in_h * 4);
    // middle is row-major, 4 floats per pixel, and holds unrounded sums for the vertical pass.
    for (std::size_t y = 0; y < in_h; ++y) {
        for (std::size_t o = 0; o < width; ++o) {
            const Weights& wt = across[o];
            for (int c = 0; c < 4; ++c) {
                float acc = 0;
                for (std::size_t k = 0; k < wt.w.size(); ++k) {
                    const std::uint8_t* px = source.pixels.data() + (y * in_w + wt.first + k) * 4;
                    const float a = float(px[3]);
                    // Alpha is weighted as it is; colours are scaled by alpha so that transparent
                    // pixels lend no colour.
                    const float value = c == 3 ? a : opaque ? float(px[c]) : float(px[c]) * a;
                    acc += wt.w[k] * value;
                }
                middle[(y * width + o) * 4 + std::size_t(c)] = acc;
            }
        }
    }
    RasterImage result = blank_raster(width, height);
    for (std::size_t y = 0; y < height; ++y) {
        const Weights& wt = down[y];
        for (std::size_t x = 0; x < width; ++x) {
            float acc[4];
            for (int c = 0; c < 4; ++c) {
                acc[c] = 0;
                for (std::size_t k = 0; k < wt.w.size(); ++k)
                    acc[c] += wt.w[k] * middle[((wt.first + k) * width + x) * 4 + std::size_t(c)];
            }
            std::uint8_t* out = result.pixels.data() + (y * width + x) * 4;
            const float a = acc[3];
            for (int c = 0; c < 3; ++c) {
                float value = acc[c];
                // Undoes the premultiply. For example, a = 127.5 with a colour sum of 127.5 × 255
                // gives 255. A weighted alpha of zero or below gives 0.
                if (!opaque) value = a > 0.0f ? acc[c] / a : 0.0f;
                out[c] = std::uint8_t(round_half_up(value));
            }
            out[3] = std::uint8_t(round_half_up(a));
        }
    }
    return result;
}

}  // namespace reference
