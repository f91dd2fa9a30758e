#include "workflow/scroll/host.h"

#include <fmt/format.h>

#include <utility>

#include "workflow/scroll/frames.h"
#include "workflow/scroll/pill.h"
#include "workflow/scroll/stitch.h"

namespace {

using namespace std::chrono_literals;

constexpr float settled_below = 1.0f;
constexpr float idle_below = 2.5f;

// What the loop keeps between steps.
struct ScrollState {
    std::uint32_t h = 0;
    // The last frame whose rows were accepted.
    RasterImage previous;
    StitchedPicture stitched;
    std::uint64_t steps = 0;
    std::optional<std::uint32_t> previous_shift;
    // Decided at the first accepted step, never changed later.
    std::optional<Chrome> chrome;
    bool cancelled = false;
};

enum class StepEnd { Next, Stop };

ViewRows view_rows(const ScrollState& state) {
    if (!state.chrome) return {0, state.h};
    return {state.chrome->header, state.h - state.chrome->footer};
}

// Takes newer frames until two in a row agree or 700 ms have passed (at least one
// is always taken); a failed grab keeps the current frame.
void settle(const ScrollHost& host, RasterImage& current, ViewRows view) {
    const std::chrono::nanoseconds start = host.now();
    for (;;) {
        host.sleep(70ms);
        host.pump();
        Result<RasterImage> newer = host.grab();
        if (!newer) return;
        const float difference = view_difference(current, *newer, view);
        current = std::move(*newer);
        if (difference < settled_below || host.now() - start > 700ms) return;
    }
}

void decide_chrome(const ScrollHost& host, ScrollState& state, const RasterImage& current) {
    const Chrome chrome = detect_chrome(state.previous, current);
    if (chrome.header != 0 || chrome.footer != 0) host.print_line(chrome_line(chrome));
    // The footer is added back once, from the last accepted frame, at the end.
    if (chrome.footer != 0) keep_rows(state.stitched, state.h - chrome.footer);
    state.chrome = chrome;
}

StepEnd scroll_step(const ScrollHost& host, ScrollState& state) {
    if (host.escape_down()) {
        state.cancelled = true;
        return StepEnd::Stop;
    }
    const ViewRows view = view_rows(state);

    host.wheel();
    host.sleep(110ms);
    host.pump();
    Result<RasterImage> current = host.grab();
    if (!current) return StepEnd::Stop;
    settle(host, *current, view);

    float idle = view_difference(state.previous, *current, view);
    if (idle < idle_below) {
        host.sleep(280ms);
        host.pump();
        Result<RasterImage> again = host.grab();
        if (!again) return StepEnd::Stop;
        idle = view_difference(state.previous, *again, view);
        current = std::move(again);
        if (idle < idle_below) return StepEnd::Stop;  // the content has stopped moving
    }

    const OverlapMatch match = find_overlap(state.previous, *current, view);
    if (host.debug)
        host.print_line(fmt::format("step {}: shift={} score={:.2f} idle={:.2f} view={}..{}", state.steps, match.shift,
                                    match.score, idle, view.top, view.bottom));
    if (!accept_shift(match, idle, state.previous_shift)) return StepEnd::Stop;  // fully captured

    if (!state.chrome) decide_chrome(host, state, *current);
    const std::uint32_t header = state.chrome->header;
    const std::uint32_t content_end = state.h - state.chrome->footer;
    const std::uint32_t start = content_end > header + match.shift ? content_end - match.shift : header;
    append_rows(state.stitched, *current, start, content_end - start);

    state.previous = std::move(*current);
    ++state.steps;
    state.previous_shift = match.shift;
    host.set_pill_text(scroll_pill_text(state.stitched.height));
    host.pump();
    return StepEnd::Next;
}

// Everything between the pointer parking and the pill's end: the pill, the first
// frame, the steps and the footer.
Result<ScrollState> scroll_frames(const ScrollHost& host) {
    if (Status shown = host.show_pill(scroll_pill_text(std::nullopt)); !shown) return fail(shown.error());
    host.pump();

    Result<RasterImage> first = host.grab();
    if (!first) return fail(std::move(first).error().context("first frame"));
    if (first->height < scroll_min_height) return fail("target too short to scroll-capture");

    ScrollState state;
    state.h = first->height;
    state.stitched = start_stitch(*first);
    state.previous = std::move(*first);
    while (state.steps < scroll_max_steps && state.stitched.height < scroll_max_rows) {
        if (scroll_step(host, state) == StepEnd::Stop) break;
    }
    if (state.chrome && state.chrome->footer != 0 && state.steps > 0)
        append_rows(state.stitched, state.previous, state.h - state.chrome->footer, state.chrome->footer);
    return state;
}

}  // namespace

bool accept_shift(const OverlapMatch& match, float idle, std::optional<std::uint32_t> previous_shift) {
    if (match.shift < 4 || match.shift >= match.largest_shift || !(match.score <= 26.0f)) return false;
    if (match.score < idle / 2) return true;
    if (!previous_shift || !(match.score < 12.0f)) return false;
    const std::uint64_t p = *previous_shift;
    const std::uint64_t delta = match.shift > p ? match.shift - p : p - match.shift;
    return 8 * delta <= p;
}

std::string chrome_line(const Chrome& chrome) {
    return fmt::format("scroll: chrome \u2014 {}px top, {}px bottom", chrome.header, chrome.footer);
}

Result<RasterImage> run_scroll_capture(const ScrollHost& host) {
    host.park_pointer();
    host.sleep(120ms);
    Result<ScrollState> state = scroll_frames(host);
    host.finish();
    if (!state) return fail(std::move(state).error());
    // Esc after an accepted step keeps what was captured so far.
    if (state->cancelled && state->stitched.height <= state->h) return fail(make_cancelled_error());
    host.print_line(
        fmt::format("scroll capture: {} steps, {}x{}", state->steps, state->stitched.width, state->stitched.height));
    return finish_stitch(std::move(state->stitched));
}
