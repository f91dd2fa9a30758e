// Building the seven matte styles from a 4K capture: one pass over the capture for the
// 64 x 64 thumbnail, then the hue search on its 4096 pixels.
#include <benchmark/benchmark.h>

#include "core/styles/styles.h"

namespace {

void BM_build_matte_styles(benchmark::State& state) {
    RasterImage capture = blank_raster(3840, 2160);
    for (std::size_t k = 0; k < capture.pixels.size(); ++k)
        capture.pixels[k] = k % 4 == 3 ? 255 : std::uint8_t((k * 2654435761u) >> 24);
    for (auto _ : state) {
        std::vector<MatteStyle> styles = build_matte_styles(capture);
        benchmark::DoNotOptimize(styles.data());
    }
}
BENCHMARK(BM_build_matte_styles)->Name("BM_build_matte_styles/3840x2160")->Unit(benchmark::kMillisecond);

}  // namespace
