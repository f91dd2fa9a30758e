// The overlap search of one scrolling-capture step on 3840 x 2160 frames of a
// pseudo-random page moved by 120 rows (three notches of 40), the whole frame as
// the view: the fast integer search and the reference it must agree with, measured
// in the same run.
#include <benchmark/benchmark.h>

#include "workflow/scroll/fake_page.h"
#include "workflow/scroll/overlap.h"

namespace {

struct StepFrames {
    RasterImage previous, current;
    ViewRows view;
};

const StepFrames& step_frames() {
    static const StepFrames frames = [] {
        FakePage page(3840, 2160 + 400, 2160, 0, 0, 40);
        StepFrames f{page.frame_at(0), page.frame_at(120), {0, 2160}};
        return f;
    }();
    return frames;
}

template <OverlapMatch (*Search)(const RasterImage&, const RasterImage&, ViewRows)>
void run_search(benchmark::State& state) {
    const StepFrames& f = step_frames();
    const OverlapMatch expected = find_overlap_reference(f.previous, f.current, f.view);
    if (Search(f.previous, f.current, f.view) != expected || expected.shift != 120) {
        state.SkipWithError("the search does not find the reference's shift");
        return;
    }
    for (auto _ : state) {
        OverlapMatch match = Search(f.previous, f.current, f.view);
        benchmark::DoNotOptimize(match);
    }
}

void BM_overlap_search(benchmark::State& state) { run_search<find_overlap>(state); }
void BM_overlap_search_reference(benchmark::State& state) { run_search<find_overlap_reference>(state); }

BENCHMARK(BM_overlap_search)->Name("BM_overlap_search/3840x2160")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_overlap_search_reference)->Name("BM_overlap_search_reference/3840x2160")->Unit(benchmark::kMillisecond);

}  // namespace
