// The recorder copies every written frame out of the mapped texture: a 4K frame
// should cost about what a plain copy of the same bytes costs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "recording/record/frame_copy.h"

namespace {

constexpr std::uint32_t width = 3840;
constexpr std::uint32_t height = 2160;
// Textures come with a pitch a little wider than the rows.
constexpr std::size_t pitch = std::size_t(width) * 4 + 256;

void BM_copy_cropped_rows(benchmark::State& state) {
    const std::vector<std::uint8_t> texture(pitch * height, 0x5A);
    const MappedFrameView frame{texture.data(), pitch, width, height};
    for (auto _ : state) {
        std::vector<std::uint8_t> out = copy_cropped_rows(frame, 0, 0, width, height);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * width * height * 4);
}
BENCHMARK(BM_copy_cropped_rows)->Name("BM_copy_cropped_rows/3840x2160")->Unit(benchmark::kMillisecond);

// The reference: one memcpy of the same bytes into a fresh zero-filled buffer.
void BM_copy_cropped_rows_memcpy(benchmark::State& state) {
    const std::vector<std::uint8_t> texture(std::size_t(width) * height * 4, 0x5A);
    for (auto _ : state) {
        std::vector<std::uint8_t> out(texture.size(), 0);
        std::memcpy(out.data(), texture.data(), texture.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * width * height * 4);
}
BENCHMARK(BM_copy_cropped_rows_memcpy)->Name("BM_copy_cropped_rows_memcpy/3840x2160")->Unit(benchmark::kMillisecond);

}  // namespace
