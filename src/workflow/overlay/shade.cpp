#include "workflow/overlay/shade.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// RGBA in, BGRX out, one 32-bit word per pixel (little-endian byte order).
inline std::uint32_t rgba_to_bgrx(std::uint32_t px) {
    return ((px & 0xFFu) << 16) | (px & 0xFF00u) | ((px >> 16) & 0xFFu) | 0xFF000000u;
}

// Shades pixels [first, last). The dimmed channels are computed in blocks small
// enough to stay in the first-level cache, as the plain float expression of the
// table (the compiler vectorises it; single precision makes it equal to the
// table), so each canvas pixel is read from memory once for both copies. The
// bright table is the identity (v * 1.0 is exact): that copy is a channel swap.
void shade_span(const std::uint8_t* canvas, std::size_t first, std::size_t last, std::uint8_t* dim,
                std::uint8_t* bright) {
    constexpr std::size_t block = 1024;
    alignas(64) std::uint8_t dimmed[block * 4];
    for (std::size_t base = first; base < last; base += block) {
        const std::size_t n = std::min(block, last - base);
        const std::uint8_t* in = canvas + base * 4;
        for (std::size_t i = 0; i < n * 4; ++i) dimmed[i] = std::uint8_t(float(in[i]) * overlay_dim_factor);
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t px, dx;
            std::memcpy(&px, in + i * 4, 4);
            std::memcpy(&dx, dimmed + i * 4, 4);
            px = rgba_to_bgrx(px);
            dx = rgba_to_bgrx(dx);
            std::memcpy(bright + (base + i) * 4, &px, 4);
            std::memcpy(dim + (base + i) * 4, &dx, 4);
        }
    }
}

}  // namespace

ShadeTable make_shade_table(float factor) {
    ShadeTable table{};
    for (int v = 0; v < 256; ++v) {
        float scaled = std::min(255.0f, std::max(0.0f, float(v) * factor));
        table[std::size_t(v)] = std::uint8_t(std::trunc(scaled));
    }
    return table;
}

void shade_copy_reference(const RasterImage& canvas, float factor, std::uint8_t* out_bgrx) {
    const ShadeTable table = make_shade_table(factor);
    const std::size_t count = std::size_t(canvas.width) * canvas.height;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* in = canvas.pixels.data() + i * 4;
        std::uint8_t* out = out_bgrx + i * 4;
        out[0] = table[in[2]];
        out[1] = table[in[1]];
        out[2] = table[in[0]];
        out[3] = 255;
    }
}

void make_shaded_copies(const RasterImage& canvas, std::uint8_t* dim_bgrx, std::uint8_t* bright_bgrx) {
    // The pass is bound by memory bandwidth, which one core cannot use up: split
    // it into bands of pixels on a few threads (at least ~1 MB of canvas each).
    const std::size_t count = std::size_t(canvas.width) * canvas.height;
    constexpr std::size_t min_band = 256 * 1024;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t bands = std::clamp<std::size_t>(count / min_band, 1, std::min<std::size_t>(cores, 8));
    const std::uint8_t* in = canvas.pixels.data();
    if (bands == 1) {
        shade_span(in, 0, count, dim_bgrx, bright_bgrx);
        return;
    }
    std::vector<std::jthread> workers;
    const std::size_t per_band = count / bands;
    for (std::size_t b = 1; b < bands; ++b) {
        const std::size_t first = b * per_band;
        const std::size_t last = b + 1 == bands ? count : first + per_band;
        try {
            workers.emplace_back([=] { shade_span(in, first, last, dim_bgrx, bright_bgrx); });
        } catch (const std::system_error&) {
            // No thread to be had: this thread shades the rest itself.
            shade_span(in, first, count, dim_bgrx, bright_bgrx);
            break;
        }
    }
    shade_span(in, 0, per_band, dim_bgrx, bright_bgrx);
}
