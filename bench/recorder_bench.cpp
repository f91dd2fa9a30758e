// The recorder copies every written frame out of the mapped texture: a 4K frame
// should cost about what a plain copy of the same bytes costs. A monitor larger
// than the H.264 decoder reads is cropped and scaled to 4096 x 1152 on every frame:
// the fixed-use scaler against the plain copy of its output size and against the
// general resampler it matches, all in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "counters.h"
#include "core/base/bands.h"
#include "core/base/resample.h"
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

// A texture of the monitor's size with a pitch a little wider than its rows, filled
// with something other than one flat colour, opaque as captured monitors are.
std::vector<std::uint8_t> monitor_texture(std::uint32_t h, std::size_t texture_pitch) {
    std::vector<std::uint8_t> texture(texture_pitch * h);
    for (std::size_t i = 0; i < texture.size(); ++i)
        texture[i] = i % 4 == 3 ? 255 : std::uint8_t(i * 2654435761u >> 13);
    return texture;
}

void BM_copy_cropped_rows_output(benchmark::State& state) {
    constexpr std::uint32_t w = 4096, h = 1152;
    constexpr std::size_t texture_pitch = std::size_t(w) * 4 + 256;
    const std::vector<std::uint8_t> texture = monitor_texture(h, texture_pitch);
    const MappedFrameView frame{texture.data(), texture_pitch, w, h};
    const bench::FaultCount faults;
    for (auto _ : state) {
        std::vector<std::uint8_t> out = copy_cropped_rows(frame, 0, 0, w, h);
        benchmark::DoNotOptimize(out.data());
    }
    faults.report(state);
}
BENCHMARK(BM_copy_cropped_rows_output)
    ->Name("BM_copy_cropped_rows/4096x1152")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A monitor larger than the decoder reads, as the recorder meets it: the texture,
// its mapping and the geometry that scales it. Its third argument limits the
// threads (0: all of them) until it goes.
struct LargeMonitor {
    explicit LargeMonitor(const benchmark::State& state)
        : w(std::uint32_t(state.range(0))),
          h(std::uint32_t(state.range(1))),
          texture_pitch(std::size_t(w) * 4 + 256),
          texture(monitor_texture(h, texture_pitch)),
          frame{texture.data(), texture_pitch, w, h},
          geometry(recording_geometry(std::int32_t(w), std::int32_t(h), std::nullopt)) {
        matte_thread_limit() = unsigned(state.range(2));
    }
    ~LargeMonitor() { matte_thread_limit() = 0; }

    std::uint32_t w, h;
    std::size_t texture_pitch;
    std::vector<std::uint8_t> texture;
    MappedFrameView frame;
    RecordingGeometry geometry;
};

void large_monitor_args(benchmark::internal::Benchmark* b) {
    b->Args({5120, 1440, 0})->Args({7680, 2160, 0})->Args({5120, 1440, 1})->Args({7680, 2160, 1});
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

// The recorder's frame: crop, then the fixed-use scaler (one call, as the frame loop makes it).
void BM_scaled_frame_copy(benchmark::State& state) {
    const LargeMonitor monitor(state);
    const bench::FaultCount faults;
    for (auto _ : state) {
        std::vector<std::uint8_t> out = copy_frame_pixels(monitor.frame, monitor.geometry);
        benchmark::DoNotOptimize(out.data());
    }
    faults.report(state);
    state.SetLabel(std::to_string(monitor.geometry.width) + "x" + std::to_string(monitor.geometry.height));
}
BENCHMARK(BM_scaled_frame_copy)->Apply(large_monitor_args);

// The reference: the plain crop, then the general resampler's Triangle filter.
void BM_scaled_frame_copy_general(benchmark::State& state) {
    const LargeMonitor monitor(state);
    const bench::FaultCount faults;
    for (auto _ : state) {
        RasterImage cropped{monitor.w, monitor.h, copy_cropped_rows(monitor.frame, 0, 0, monitor.w, monitor.h)};
        RasterImage out = resize_image(cropped, std::uint32_t(monitor.geometry.width),
                                       std::uint32_t(monitor.geometry.height), ResampleFilter::Triangle);
        benchmark::DoNotOptimize(out.pixels.data());
    }
    faults.report(state);
}
BENCHMARK(BM_scaled_frame_copy_general)->Apply(large_monitor_args);

}  // namespace
