// GIF export of a full recording (240 frames of 480x270) on screen-like frames (flat
// panels and anti-aliased text, a few hundred colours at most) and photo-like ones
// (smooth colour with noise: always the learnt palette). The parallel export is
// measured beside the frame-by-frame one in the same run; both write to memory.
// Counters: frames/s and the file's size in bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "recording/record/gif_export.h"

namespace {

constexpr std::uint32_t frame_count = 240, frame_width = 480, frame_height = 270;
// The frames 50 ms apart, as a recording's first 12 s of motion gives them.
constexpr std::int64_t frame_spacing = 500'000;

void put(GifFrame& frame, std::uint32_t x, std::uint32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t* p = &frame.pixels[(std::size_t(y) * frame.width + x) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
}

// A window with a title bar, a side panel and lines of text that scroll a little
// from frame to frame, a blinking cursor, a coloured button.
GifFrame screen_frame(std::uint32_t index) {
    GifFrame frame{std::vector<std::uint8_t>(std::size_t(frame_width) * frame_height * 4), frame_width, frame_height};
    std::mt19937 rng(77);
    for (std::uint32_t y = 0; y < frame_height; ++y)
        for (std::uint32_t x = 0; x < frame_width; ++x) {
            if (y < 24) put(frame, x, y, 32, 34, 38);
            else if (x < 110) put(frame, x, y, 230, 232, 236);
            else put(frame, x, y, 250, 250, 251);
        }
    const std::uint32_t scroll = index % 22;
    for (std::uint32_t line = 0; line < 12; ++line) {
        const std::uint32_t top = 30 + line * 22 - scroll;
        const std::uint32_t length = 10 + rng() % 40;
        for (std::uint32_t cell = 0; cell < length; ++cell) {
            const std::uint32_t left = 118 + cell * 7;
            const std::uint32_t glyph = rng();
            if (left + 7 >= frame_width || glyph % 7 == 0) continue;
            for (std::uint32_t gy = 3; gy < 14; ++gy)
                for (std::uint32_t gx = 0; gx < 6; ++gx) {
                    if (top + gy < 26 || top + gy >= frame_height || ((glyph >> ((gx * 5 + gy * 3) % 31)) & 1) == 0)
                        continue;
                    // Grey coverage levels of anti-aliased text.
                    const auto v = std::uint8_t(30 + (glyph >> (gy % 8)) % 8 * 25);
                    put(frame, left + gx, top + gy, v, v, std::uint8_t(v + 6));
                }
        }
    }
    for (std::uint32_t y = 200; y < 226; ++y)
        for (std::uint32_t x = 360; x < 460; ++x) put(frame, x, y, 0, 103, 192);
    if (index % 10 < 5)
        for (std::uint32_t y = 40; y < 56; ++y) put(frame, 300, y, 0, 0, 0);
    return frame;
}

// Smooth colour that drifts from frame to frame, with fine noise.
GifFrame photo_frame(std::uint32_t index) {
    GifFrame frame{std::vector<std::uint8_t>(std::size_t(frame_width) * frame_height * 4), frame_width, frame_height};
    std::mt19937 rng(index);
    const float t = float(index) * 0.05f;
    for (std::uint32_t y = 0; y < frame_height; ++y)
        for (std::uint32_t x = 0; x < frame_width; ++x) {
            const float fx = float(x) / frame_width, fy = float(y) / frame_height;
            const int noise = int(rng() % 13) - 6;
            auto channel = [&](float v) { return std::uint8_t(std::clamp(int(v) + noise, 0, 255)); };
            put(frame, x, y, channel(128 + 110 * std::sin(fx * 6 + t)), channel(128 + 100 * std::cos(fy * 5 - t)),
                channel(90 + 80 * std::sin((fx + fy) * 4 + t * 0.5f)));
        }
    return frame;
}

const std::vector<GifFrame>& frames(bool photo) {
    static const auto make = [](bool p) {
        std::vector<GifFrame> list;
        for (std::uint32_t i = 0; i < frame_count; ++i) {
            list.push_back(p ? photo_frame(i) : screen_frame(i));
            list.back().time = std::int64_t(i) * frame_spacing;
        }
        return list;
    };
    static const std::vector<GifFrame> screen = make(false), photos = make(true);
    return photo ? photos : screen;
}

void run(benchmark::State& state, bool photo, GifSchedule schedule) {
    const std::vector<GifFrame>& list = frames(photo);
    std::size_t size = 0;
    for (auto _ : state) {
        size = 0;
        const Status status = write_gif(
            list, std::int64_t(list.size()) * frame_spacing,
            [&](std::span<const std::uint8_t> bytes) -> Status {
                size += bytes.size();
                return {};
            },
            schedule);
        if (!status) state.SkipWithError("export failed");
    }
    state.counters["frames/s"] = benchmark::Counter(double(list.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = double(size);
}

void BM_export_gif(benchmark::State& state) { run(state, state.range(0) != 0, GifSchedule::Parallel); }
void BM_export_gif_sequential(benchmark::State& state) { run(state, state.range(0) != 0, GifSchedule::Sequential); }

}  // namespace

// Argument: 0 screen-like frames, 1 photo-like frames.
BENCHMARK(BM_export_gif)
    ->Name("BM_export_gif/240x480x270")
    ->ArgName("photo")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_export_gif_sequential)
    ->Name("BM_export_gif_sequential/240x480x270")
    ->ArgName("photo")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
