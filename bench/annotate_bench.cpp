// The tweak editor redraws every annotation on each change: the worst list it is
// likely to hold, on a 4K capture and on the 1200-pixel preview of it. Text goes
// through the fake renderer, so the platform's glyph rasterising is not counted.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/annotate/annotate.h"
#include "support/fake_text_mask.h"

namespace {

using namespace annotation;

constexpr float capture_width = 3840.0f;
constexpr float capture_height = 2160.0f;

std::vector<Annotation> worst_list() {
    std::vector<Annotation> list;
    list.push_back({Blur{0.0f, 0.0f, capture_width, capture_height}, 0, 1.0f});
    list.push_back({Mark{0.0f, 0.0f, capture_width, capture_height}, 1, 1.0f});
    list.push_back({Oval{10.0f, 10.0f, capture_width - 10.0f, capture_height - 10.0f}, 2, 1.4f});
    for (int i = 0; i < 20; ++i) {
        const float t = float(i) / 20.0f;
        list.push_back({Arrow{200.0f + 3000.0f * t, 1900.0f - 600.0f * t, 600.0f + 2800.0f * std::cos(t * 3.0f),
                              300.0f + 1500.0f * t},
                        std::uint32_t(i % 4), 1.4f});
    }
    list.push_back({Text{"the bug is here, and here", 400.0f, 1700.0f}, 1, 1.4f});
    list.push_back({Text{"second line of notes", 2000.0f, 400.0f}, 3, 1.0f});
    return list;
}

void run(benchmark::State& state, std::uint32_t width, std::uint32_t height, float scale) {
    const std::vector<Annotation> list = worst_list();
    RasterImage image = blank_raster(width, height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = std::uint8_t(i * 31);
    for (auto _ : state) {
        draw_annotations(image, list, scale, 0.0f, 0.0f, std::size_t(list.size() - 1), FakeTextRasterizer::render);
        benchmark::DoNotOptimize(image.pixels.data());
        benchmark::ClobberMemory();
    }
}

const auto full_size = benchmark::RegisterBenchmark("BM_draw_annotations_worst/3840x2160", [](benchmark::State& state) {
                           run(state, 3840, 2160, 1.0f);
                       }) -> Unit(benchmark::kMillisecond);

// The preview's larger side is 1200 pixels: scale 1200 / 3840.
const auto preview =
    benchmark::RegisterBenchmark("BM_draw_annotations_worst/3840x2160/preview_1200x675", [](benchmark::State& state) {
        run(state, 1200, 675, 1200.0f / 3840.0f);
    }) -> Unit(benchmark::kMillisecond);

}  // namespace
