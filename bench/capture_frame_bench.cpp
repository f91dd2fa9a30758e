// The processor side of a still capture: a mapped 1920 x 1080 BGRA frame with
// padded rows (pitch 7936 bytes, as drivers align) cropped, copied and swapped into
// a RasterImage. Counter: MP/s.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/capture/frame.h"

namespace {

void BM_ImageFromMappedFrame(benchmark::State& state) {
    const std::uint32_t w = 1920, h = 1080;
    const std::size_t pitch = 7936;
    std::vector<std::uint8_t> mapped(pitch * h);
    for (std::size_t i = 0; i < mapped.size(); ++i) mapped[i] = std::uint8_t(i * 31 + 7);
    const FrameCrop crop = crop_frame(std::int32_t(w), std::int32_t(h), w, h);
    for (auto _ : state) {
        Result<RasterImage> image = image_from_mapped_frame(mapped.data(), pitch, crop);
        benchmark::DoNotOptimize(image);
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(w) * h * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImageFromMappedFrame)->Unit(benchmark::kMillisecond);

}  // namespace
