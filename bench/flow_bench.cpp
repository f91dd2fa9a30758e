// The after-capture flow's background work on a 4K capture: the seven style
// previews (in parallel, beside the same previews rendered one after another) and
// the auto-copy worker (composition, PNG encoding and the clipboard's DIB block),
// run through the worker's own entry with the file and clipboard left out.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "core/base/bands.h"
#include "core/base/resample.h"
#include "core/output/clipboard.h"
#include "core/output/png.h"
#include "core/styles/styles.h"
#include "counters.h"
#include "workflow/flow/autocopy.h"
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
    const bench::FaultCount faults;
    for (auto _ : state) {
        Result<std::vector<RasterImage>> previews = render_previews(capture, styles);
        benchmark::DoNotOptimize(previews);
    }
    faults.report(state);
    state.SetLabel("7 styles, parallel");
}
BENCHMARK(BM_render_previews)
    ->Name("BM_render_previews/3840x2160")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The same work on one thread: the reduction, then each style in turn.
void BM_render_previews_serial(benchmark::State& state) {
    const RasterImage& capture = capture_4k();
    const std::vector<MatteStyle> styles = build_matte_styles(capture);
    const float scale = preview_scale(capture.width, capture.height);
    const PreviewSize size = reduced_preview_size(capture.width, capture.height, scale);
    // One thread in all: no band threads inside the composition either.
    matte_thread_limit() = 1;
    const bench::FaultCount faults;
    for (auto _ : state) {
        RasterImage reduced = resize_image(capture, size.width, size.height, ResampleFilter::Triangle);
        for (const MatteStyle& style : styles) benchmark::DoNotOptimize(render_style_preview(reduced, style, scale));
    }
    faults.report(state);
    matte_thread_limit() = 0;
    state.SetLabel("7 styles, one after another");
}
BENCHMARK(BM_render_previews_serial)
    ->Name("BM_render_previews_serial/3840x2160")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The worker as a capture runs it; the save keeps the bytes in memory and the copy
// writes the DIB into a fresh block, as the clipboard's own memory would be.
void BM_auto_copy(benchmark::State& state) {
    const RasterImage& capture = capture_4k();
    const MatteStyle style = build_matte_styles(capture)[0];
    AutoCopyPorts ports;
    ports.compose = compose_capture;
    ports.encode_png = [](const RasterImage& image) { return encode_png(image); };
    ports.capture_time = [] { return LocalTime{}; };
    std::size_t png_bytes = 0;
    ports.save_png = [&](std::span<const std::uint8_t> png, std::string_view, const std::u16string&,
                         const LocalTime&) -> Result<std::u16string> {
        png_bytes = png.size();
        return std::u16string(u"zandroval-bench.png");
    };
    ports.copy_if_current = [](std::uint64_t, const RasterImage& image, std::span<const std::uint8_t>,
                               const std::optional<std::u16string>&) -> Result<bool> {
        Result<std::size_t> size = dib_block_size(image);
        if (!size) return std::unexpected(std::move(size).error());
        std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[*size]);
        write_dib_block(image, std::span<std::uint8_t>(block.get(), *size));
        benchmark::DoNotOptimize(block.get());
        return true;
    };
    ports.take_clipboard_generation = [] { return std::uint64_t(1); };
    ports.print_line = [](std::string_view) {};
    // The job's copy of the capture is the flow's work, not the worker's: it is made
    // outside the timing and its faults are left out.
    long faults = 0;
    for (auto _ : state) {
        auto shared = std::make_shared<AutoCopyState>();
        state.PauseTiming();
        AutoCopyJob job{.image = capture, .folder = u"bench", .style = style, .state = shared, .export_scale = 1};
        const long before = bench::minor_faults();
        state.ResumeTiming();
        auto_copy_worker(std::move(job), ports);
        state.PauseTiming();
        faults += bench::minor_faults() - before;
        state.ResumeTiming();
        if (!shared->saved_path) state.SkipWithError("auto-copy saved nothing");
    }
    state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
    state.counters["png_bytes"] = double(png_bytes);
    state.SetLabel("compose + encode + DIB");
}
BENCHMARK(BM_auto_copy)
    ->Name("BM_auto_copy/3840x2160")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
