// Matte composition: the fast path against the plain reference arithmetic, on a 4K
// capture at export scale 1 (canvas 4416 x 2736) and on a 1599 x 899 capture at
// export scale 3 (upscaled to 4797 x 2697 first), for a gradient and the blob style.
// Counters: the minor page faults per call, and the canvas's own pages beside them
// (the returned picture is the only fresh memory a call should touch).
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "core/base/bands.h"
#include "core/compose/compose.h"
#include "core/compose/reference.h"
#include "counters.h"

namespace {

// A capture-like picture: smooth bands with some noise, opaque.
RasterImage bench_capture(std::uint32_t w, std::uint32_t h) {
    RasterImage image = blank_raster(w, h);
    std::mt19937 rng(7);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* px = image.row(y) + std::size_t(x) * 4;
            px[0] = std::uint8_t((x * 255) / w);
            px[1] = std::uint8_t((y * 255) / h);
            px[2] = std::uint8_t(rng() & 0x3F);
            px[3] = 255;
        }
    return image;
}

const MatteStyle& bench_style(std::size_t index) {
    static const std::vector<MatteStyle> styles = build_matte_styles(bench_capture(640, 360));
    return styles[index];
}

enum class Path { Reference, Fast, FastOneThread };

void run_compose(benchmark::State& state, std::uint32_t w, std::uint32_t h, std::uint32_t export_scale,
                 std::size_t style_index, Path path) {
    const RasterImage capture = bench_capture(w, h);
    const MatteStyle& style = bench_style(style_index);
    matte_thread_limit() = path == Path::FastOneThread ? 1 : 0;
    const std::uint32_t s = matte_export_scale(w, h, export_scale);
    const MatteGeometry g = matte_geometry(w * s, h * s, {0, 1, float(s), 0.1f});
    state.counters["canvas_pages"] = double((g.canvas_width * g.canvas_height * 4 + 4095) / 4096);
    const bench::FaultCount faults;
    for (auto _ : state) {
        if (path == Path::Reference) {
            RasterImage out = reference::compose_matte(capture, style, 0.1f, 0, export_scale);
            benchmark::DoNotOptimize(out.pixels.data());
        } else {
            Result<RasterImage> out = compose_matte(capture, style, 0.1f, 0, export_scale);
            benchmark::DoNotOptimize(out->pixels.data());
        }
    }
    faults.report(state);
    matte_thread_limit() = 0;
}

const bool registered = [] {
    struct Size {
        std::uint32_t w, h, export_scale;
    };
    const Size sizes[] = {{3840, 2160, 1}, {1599, 899, 3}};
    const std::pair<std::size_t, const char*> styles[] = {{0, "Adaptive"}, {2, "Aurora"}};
    const std::pair<Path, const char*> paths[] = {{Path::Reference, "BM_compose_matte_reference"},
                                                  {Path::Fast, "BM_compose_matte"},
                                                  {Path::FastOneThread, "BM_compose_matte_1thread"}};
    for (const auto& [path, prefix] : paths)
        for (const Size& size : sizes)
            for (const auto& [index, name] : styles) {
                std::string label = std::string(prefix) + "/" + std::to_string(size.w) + "x" + std::to_string(size.h);
                if (size.export_scale != 1) label += "/scale" + std::to_string(size.export_scale);
                label += std::string("/") + name;
                benchmark::RegisterBenchmark(label.c_str(), run_compose, size.w, size.h, size.export_scale, index, path)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->MeasureProcessCPUTime()
                    ->Iterations(path == Path::Reference ? 2 : 5);
            }
    return true;
}();

}  // namespace
