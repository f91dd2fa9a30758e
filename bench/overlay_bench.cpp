// Both shaded copies of a frozen 4K canvas in one pass.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "workflow/overlay/shade.h"

namespace {

void shade_canvas(benchmark::State& state, std::uint32_t width, std::uint32_t height) {
    RasterImage canvas = blank_raster(width, height);
    std::mt19937 random(7);
    for (auto& byte : canvas.pixels) byte = std::uint8_t(random());
    std::vector<std::uint8_t> dim(canvas.pixels.size()), bright(canvas.pixels.size());
    for (auto _ : state) {
        make_shaded_copies(canvas, dim.data(), bright.data());
        benchmark::DoNotOptimize(dim.data());
        benchmark::DoNotOptimize(bright.data());
        benchmark::ClobberMemory();
    }
}

// Registered by hand so the name reads "BM_overlay_shade/3840x2160".
const auto* const overlay_shade =
    benchmark::RegisterBenchmark("BM_overlay_shade/3840x2160", [](benchmark::State& state) {
        shade_canvas(state, 3840, 2160);
    }) -> Unit(benchmark::kMillisecond);

}  // namespace
