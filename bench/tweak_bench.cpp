// The tweak editor's preview and export on a 4K capture (preview 1200 x 675): a
// render after an annotation change only (the composition cache is hit), a render
// that composes the matte again (the slider's case, the reference), and the
// full-size export with the process's peak memory.
#include <sys/resource.h>

#include <cmath>
#include <string>

#include <benchmark/benchmark.h>

#include "core/base/bands.h"
#include "core/styles/styles.h"
#include "support/fake_text_mask.h"
#include "support/test_images.h"
#include "workflow/tweak/export.h"
#include "workflow/tweak/preview.h"

namespace {

// A typical edit: one of each kind, in capture pixels of a 3840 x 2160 capture.
std::vector<Annotation> bench_annotations() {
    return {
        {annotation::Arrow{400, 300, 1400, 900}, 0, 1.0f},
        {annotation::Line{200, 1800, 3000, 1700}, 1, 1.4f},
        {annotation::Box{1600, 200, 2600, 800}, 2, 1.0f},
        {annotation::Oval{2800, 1000, 3600, 1600}, 0, 1.0f},
        {annotation::Mark{300, 1200, 1500, 1400}, 1, 1.0f},
        {annotation::Text{"Release notes & fixes", 1700, 1000}, 3, 1.4f},
        {annotation::Blur{2000, 1300, 2700, 1600}, 0, 1.0f},
        {annotation::Step{1000, 1600, 1}, 2, 1.0f},
        {annotation::Step{1200, 1600, 2}, 2, 1.0f},
    };
}

TweakServices bench_services() {
    TweakServices services;
    services.now = [] { return TweakClock::now(); };
    services.rasterize_text = FakeTextRasterizer::render;
    return services;
}

TweakState bench_state(std::size_t style) {
    const RasterImage capture = noise(3840, 2160, 11, true);
    std::vector<MatteStyle> styles = build_matte_styles(capture);
    TweakState state = make_tweak_state(capture, std::move(styles), style, 1.0f, 1632, 884, dark_palette, {});
    state.annotations = bench_annotations();
    return state;
}

const std::pair<std::size_t, const char*> bench_styles[] = {{0, "Adaptive"}, {2, "Aurora"}, {6, "None"}};

void run_cached(benchmark::State& bench, std::size_t style, unsigned threads) {
    matte_thread_limit() = threads;
    TweakState state = bench_state(style);
    const TweakServices services = bench_services();
    (void)render_preview(state, services);
    float shift = 0;
    for (auto _ : bench) {
        // A drag step: the arrow's head moves; nothing that keys the cache changes.
        shift = shift > 100 ? 0 : shift + 3;
        std::get<annotation::Arrow>(state.annotations[0].kind).x2 = 1400 + shift;
        (void)render_preview(state, services);
        benchmark::DoNotOptimize(state.preview_pixels.data());
    }
    matte_thread_limit() = 0;
}

void run_miss(benchmark::State& bench, std::size_t style) {
    TweakState state = bench_state(style);
    const TweakServices services = bench_services();
    bool odd = false;
    for (auto _ : bench) {
        // A slider step: the padding's bits change, so the matte is composed again.
        odd = !odd;
        state.padding = odd ? 0.1f : std::nextafter(0.1f, 1.0f);
        (void)render_preview(state, services);
        benchmark::DoNotOptimize(state.preview_pixels.data());
    }
}

double peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void run_export(benchmark::State& bench, std::size_t style) {
    TweakState state = bench_state(style);
    Config config;
    const double before = peak_rss_mb();
    for (auto _ : bench) {
        Result<RasterImage> picture = render_export(state, config, FakeTextRasterizer::render);
        benchmark::DoNotOptimize(picture->pixels.data());
    }
    const double after = peak_rss_mb();
    // The peak is the process's: run this benchmark alone for a figure of its own.
    bench.counters["peak_rss_MB"] = after;
    bench.counters["peak_growth_MB"] = after - before;
}

const bool registered = [] {
    for (const auto& [index, name] : bench_styles) {
        const std::string size = "/3840x2160/";
        // The annotations are drawn in bands on threads; _1thread shows the work itself,
        // which a loaded machine's thread start-ups do not blur.
        for (const auto& [threads, suffix] : {std::pair{0u, ""}, std::pair{1u, "_1thread"}}) {
            benchmark::RegisterBenchmark(("BM_tweak_render_preview_cached" + std::string(suffix) + size + name).c_str(),
                                         run_cached, index, threads)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MeasureProcessCPUTime();
        }
        if (index != 6) {
            benchmark::RegisterBenchmark(("BM_tweak_render_preview_miss" + size + name).c_str(), run_miss, index)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MeasureProcessCPUTime();
        }
        benchmark::RegisterBenchmark(("BM_tweak_render_export" + size + name).c_str(), run_export, index)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime()
            ->Iterations(3);
    }
    return true;
}();

}  // namespace
