// PNG encoding throughput on screenshot-like pictures, beside libpng at zlib level 1
// (the anchor) in the same run. Counters: MP/s, the encoded size in bytes and the
// minor page faults per encode.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <thread>

#include "core/output/png.h"
#include "counters.h"

#ifdef ZANDROVAL_HAVE_LIBPNG
#include <png.h>
#endif

namespace {

// Clips the rectangle to the image on both axes, so a rectangle running past the right or bottom
// edge is cut rather than written out of bounds.
void fill_rect(RasterImage& image, std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h, std::uint8_t r,
               std::uint8_t g, std::uint8_t b) {
    for (std::uint32_t y = y0; y < std::min(image.height, y0 + h); ++y)
        for (std::uint32_t x = x0; x < std::min(image.width, x0 + w); ++x) {
            std::uint8_t* p = image.row(y) + std::size_t(x) * 4;
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        }
}

// A desktop: flat window chrome and panels, lines of small anti-aliased "glyphs" on
// light backgrounds, and a photo-like region (smooth colour with fine noise).
RasterImage screenshot(std::uint32_t w, std::uint32_t h) {
    RasterImage image = blank_raster(w, h);
    // A fixed seed makes the picture, and so the "bytes" counter, the same on every run.
    std::mt19937 rng(12345);
    fill_rect(image, 0, 0, w, h, 243, 243, 245);
    fill_rect(image, 0, 0, w, 40, 32, 34, 38);            // title bar
    fill_rect(image, 0, 40, 300, h - 40, 230, 232, 236);  // side panel
    fill_rect(image, 0, h - 48, w, 48, 28, 30, 34);       // task bar
    // Text lines: 8 x 16 cells, each glyph a random pattern of grey coverage.
    for (std::uint32_t line_y = 70; line_y + 16 < h - 60; line_y += 22) {
        // Lines start at y 70 and step by 22: 70 and 92 are not multiples of 3 and start at x 330,
        // while 114 is and starts at 20, over the side panel.
        const std::uint32_t left = line_y % 3 == 0 ? 20 : 330;
        const std::uint32_t length = 40 + rng() % 180;
        for (std::uint32_t cell = 0; cell < length; ++cell) {
            const std::uint32_t x0 = left + cell * 8;
            // At width 3840 a line starting at x 330 reaches at most 330 + 219 * 8 = 2082, so this
            // break only ends lines on narrower pictures.
            if (x0 + 8 >= w) break;
            if (rng() % 7 == 0) continue;  // a space
            const std::uint32_t glyph = rng();
            for (std::uint32_t gy = 3; gy < 14; ++gy)
                for (std::uint32_t gx = 1; gx < 7; ++gx) {
                    // Bits of the 32-bit glyph pick the covered pixels: gx 1, gy 3 reads bit (5 +
                    // 9) % 31 = 14.
                    if (((glyph >> ((gx * 5 + gy * 3) % 31)) & 1) == 0) continue;
                    std::uint8_t* p = image.row(line_y + gy) + std::size_t(x0 + gx) * 4;
                    // v lies in 40..159, so v + 10 in the blue byte stays below 256.
                    const std::uint8_t v = std::uint8_t(40 + (glyph >> (gy % 8)) % 120);
                    p[0] = v, p[1] = v, p[2] = std::uint8_t(v + 10), p[3] = 255;
                }
        }
    }
    // A photo region.
    const std::uint32_t px = w / 2, py = h / 5, pw = w * 2 / 5, ph = h * 2 / 5;
    for (std::uint32_t y = py; y < py + ph; ++y)
        for (std::uint32_t x = px; x < px + pw; ++x) {
            // fx and fy run from 0 up to just under 1 across the region; at 3840 x 2160 the region
            // is 1536 x 864 pixels at (1920, 432).
            const float fx = float(x - px) / float(pw), fy = float(y - py) / float(ph);
            const int noise = int(rng() % 9) - 4;
            std::uint8_t* p = image.row(y) + std::size_t(x) * 4;
            // The clamp keeps the noise from wrapping a byte past 0 or 255.
            p[0] = std::uint8_t(std::clamp(int(120 + 100 * std::sin(fx * 5.0f) * fy) + noise, 0, 255));
            p[1] = std::uint8_t(std::clamp(int(90 + 80 * fx + 40 * std::cos(fy * 7.0f)) + noise, 0, 255));
            p[2] = std::uint8_t(std::clamp(int(60 + 150 * fy * fy) + noise, 0, 255));
            p[3] = 255;
        }
    return image;
}

// The screenshot on a smooth two-colour matte with a soft shadow around it.
RasterImage matted(std::uint32_t w, std::uint32_t h) {
    const std::uint32_t inner_w = 3840, inner_h = 2160;
    const RasterImage inner = screenshot(inner_w, inner_h);
    RasterImage image = blank_raster(w, h);
    // Requires w and h of at least 3840 and 2160; for 4416 x 2736 both offsets are 288.
    const std::uint32_t ox = (w - inner_w) / 2, oy = (h - inner_h) / 2;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = image.row(y) + std::size_t(x) * 4;
            const float t = (float(x) / float(w) + float(y) / float(h)) * 0.5f;
            // dx and dy are the distances outside the inner rectangle, 0 inside it; at the edge
            // the shadow factor is 0.65, and 40 pixels out it is 1 - 0.35 * exp(-0.8), about 0.84.
            const float dx = std::max({float(ox) - float(x), float(x) - float(ox + inner_w), 0.0f});
            const float dy = std::max({float(oy) - float(y), float(y) - float(oy + inner_h), 0.0f});
            const float shadow = 1.0f - 0.35f * std::exp(-(dx * dx + dy * dy) / 2000.0f);
            p[0] = std::uint8_t((40 + 150 * t) * shadow);
            p[1] = std::uint8_t((60 + 90 * (1 - t)) * shadow);
            p[2] = std::uint8_t((160 - 60 * t) * shadow);
            p[3] = 255;
        }
    // The screenshot then overwrites the centre, so the gradient and shadow remain only in the
    // 288-pixel border.
    for (std::uint32_t y = 0; y < inner_h; ++y)
        std::copy_n(inner.row(y), inner.stride(), image.row(oy + y) + std::size_t(ox) * 4);
    return image;
}

// Both statics are built on the first call whatever size is asked; 3840 x 2160 gets the plain
// screenshot and any other size the matted one.
const RasterImage& picture(std::uint32_t w, std::uint32_t h) {
    static const RasterImage shot = screenshot(3840, 2160);
    static const RasterImage matte = matted(4416, 2736);
    return w == shot.width && h == shot.height ? shot : matte;
}

void report(benchmark::State& state, const RasterImage& image, std::size_t bytes) {
    // kIsRate divides this count of megapixels over all iterations by the elapsed time; "cores" is
    // kept beside it to read the thread-dependent numbers.
    state.counters["MP/s"] = benchmark::Counter(double(image.width) * image.height / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["bytes"] = double(bytes);
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}

void BM_encode_png(benchmark::State& state, std::uint32_t w, std::uint32_t h) {
    const RasterImage& image = picture(w, h);
    // Holds the size of the last encode; a failed encode returns before any counter is set.
    std::size_t bytes = 0;
    const bench::FaultCount faults;
    for (auto _ : state) {
        auto png = encode_png(image);
        if (!png) {
            state.SkipWithError("encode failed");
            return;
        }
        bytes = png->size();
        benchmark::DoNotOptimize(png->data());
    }
    faults.report(state);
    report(state, image, bytes);
}
BENCHMARK_CAPTURE(BM_encode_png, 3840x2160, 3840, 2160)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_encode_png, 4416x2736, 4416, 2736)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

#ifdef ZANDROVAL_HAVE_LIBPNG
// libpng's write callback: the I/O pointer is the vector handed over by png_set_write_fn below,
// and each chunk of output is appended to it.
void append_to_vector(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

std::vector<std::uint8_t> libpng_encode(const RasterImage& image) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on an error; the empty result then shows as 0 in the "bytes" counter.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, append_to_vector, nullptr);
    // Level 1 is the anchor the encoder is compared against.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are passed straight from the image as 8-bit four-channel pixels, with no conversion.
    for (std::uint32_t y = 0; y < image.height; ++y) png_write_row(png, image.row(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Unlike the encoder's benchmark, this one reports no faults and registers no process CPU time.
void BM_libpng_level1(benchmark::State& state, std::uint32_t w, std::uint32_t h) {
    const RasterImage& image = picture(w, h);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto png = libpng_encode(image);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    report(state, image, bytes);
}
BENCHMARK_CAPTURE(BM_libpng_level1, 3840x2160, 3840, 2160)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_libpng_level1, 4416x2736, 4416, 2736)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace
