// The after-capture flow's background work on a 4K capture: the seven style
// previews (in parallel, beside the same previews rendered one after another) and
// the auto-copy worker's composition, PNG encoding and DIB block.
#include <benchmark/benchmark.h>

#include <random>

#include "core/base/bands.h"
#include "core/base/resample.h"
#include "core/compose/compose.h"
#include "core/output/clipboard.h"
#include "core/output/png.h"
#include "core/styles/styles.h"
#include "workflow/flow/previews.h"

namespace {

// A desktop-like picture: flat panels, rows of small grey marks and a noisy band.
RasterImage desktop(std::uint32_t w, std::uint32_t h) {
    RasterImage image = blank_raster(w, h);
    std::mt19937 rng(7);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = image.row(y) + std::size_t(x) * 4;
            std::uint8_t base = y < 40 ? 36 : x < 300 ? 230 : 243;
            if (y > 60 && y % 22 < 14 && x % 8 < 6 && x > 320 && (x / 8 + y / 22) % 5 != 0)
                base = std::uint8_t(60 + rng() % 120);
            if (y > h * 2 / 3 && x > w / 2) base = std::uint8_t((x + y) / 16 + rng() % 12);
            p[0] = base, p[1] = std::uint8_t(base * 9 / 10), p[2] = std::uint8_t(base * 8 / 10 + 20), p[3] = 255;
        }
    }
    return image;
}

const RasterImage& capture_4k() {
    static const RasterImage image = desktop(3840, 2160);
    return image;
}

void BM_render_previews(benchmark::State& state) {
    const RasterImage& capture = capture_4k();
    const std::vector<MatteStyle> styles = build_matte_styles(capture);
    for (auto _ : state) {
        Result<std::vector<RasterImage>> previews = render_previews(capture, styles);
        benchmark::DoNotOptimize(previews);
    }
    state.SetLabel("7 styles, parallel");
}
BENCHMARK(BM_render_previews)->Name("BM_render_previews/3840x2160")->Unit(benchmark::kMillisecond)->UseRealTime();

// The same work on one thread: the reduction, then each style in turn.
void BM_render_previews_serial(benchmark::State& state) {
    const RasterImage& capture = capture_4k();
    const std::vector<MatteStyle> styles = build_matte_styles(capture);
    const float scale = preview_scale(capture.width, capture.height);
    const PreviewSize size = reduced_preview_size(capture.width, capture.height, scale);
    // One thread in all: no band threads inside the composition either.
    matte_thread_limit() = 1;
    for (auto _ : state) {
        RasterImage reduced = resize_image(capture, size.width, size.height, ResampleFilter::Triangle);
        for (const MatteStyle& style : styles) benchmark::DoNotOptimize(render_style_preview(reduced, style, scale));
    }
    matte_thread_limit() = 0;
    state.SetLabel("7 styles, one after another");
}
BENCHMARK(BM_render_previews_serial)
    ->Name("BM_render_previews_serial/3840x2160")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_auto_copy(benchmark::State& state) {
    const RasterImage& capture = capture_4k();
    const MatteStyle style = build_matte_styles(capture)[0];
    for (auto _ : state) {
        Result<RasterImage> composed = compose_matte(capture, style, 0.1f, 0, 1);
        Result<std::vector<std::uint8_t>> png = encode_png(*composed);
        Result<std::vector<std::uint8_t>> dib = dib_block(*composed);
        benchmark::DoNotOptimize(png);
        benchmark::DoNotOptimize(dib);
    }
    state.SetLabel("compose + encode + DIB");
}
BENCHMARK(BM_auto_copy)->Name("BM_auto_copy/3840x2160")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
