#include "workflow/scroll/host.h"

#include <fmt/format.h>

#include <algorithm>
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
    // The wheel notches of the accepted steps.
    std::uint64_t notches = 0;
    // How many notches the next step sends.
    std::uint32_t step_notches = 1;
    std::optional<StepShift> previous_step;
    // Decided at the first accepted step, never changed later.
    std::optional<Chrome> chrome;
    bool cancelled = false;
    // The last step moved the picture, but not even one notch could be matched.
    bool unfollowed = false;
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

// Scrolls by the notches and waits as every step does: 110 ms, then until the
// picture holds still. Nothing when the grab fails.
std::optional<RasterImage> scroll_and_settle(const ScrollHost& host, std::int32_t notches, ViewRows view) {
    host.wheel(notches);
    host.sleep(110ms);
    host.pump();
    Result<RasterImage> current = host.grab();
    if (!current) return std::nullopt;
    settle(host, *current, view);
    return std::move(*current);
}

enum class Take { Accepted, Unmatched, Stop };

// One wheel step of the given notches: Unmatched when the picture moved and the
// search ran but trusted no shift.
Take take_step(const ScrollHost& host, ScrollState& state, ViewRows view, std::uint32_t notches) {
    std::optional<RasterImage> current = scroll_and_settle(host, std::int32_t(notches), view);
    if (!current) return Take::Stop;

    float idle = view_difference(state.previous, *current, view);
    if (idle < idle_below) {
        host.sleep(280ms);
        host.pump();
        Result<RasterImage> again = host.grab();
        if (!again) return Take::Stop;
        idle = view_difference(state.previous, *again, view);
        current = std::move(*again);
        if (idle < idle_below) return Take::Stop;  // the content has stopped moving
    }

    const OverlapMatch match = find_overlap(state.previous, *current, view);
    if (host.debug)
        host.print_line(fmt::format("step {}: shift={} score={:.2f} idle={:.2f} view={}..{}", state.steps, match.shift,
                                    match.score, idle, view.top, view.bottom));
    if (!accept_shift(match, idle, state.previous_step, notches)) {
        // Without a search (a resized target, too short a view) another try cannot match either.
        return match.largest_shift > 0 ? Take::Unmatched : Take::Stop;
    }

    if (!state.chrome) decide_chrome(host, state, *current);
    const std::uint32_t header = state.chrome->header;
    const std::uint32_t content_end = state.h - state.chrome->footer;
    const std::uint32_t start = content_end > header + match.shift ? content_end - match.shift : header;
    append_rows(state.stitched, *current, start, content_end - start);

    state.previous = std::move(*current);
    ++state.steps;
    state.notches += notches;
    state.previous_step = StepShift{.shift = match.shift, .notches = notches};
    state.step_notches = next_step_notches(*state.previous_step, overlap_band(view_rows(state), state.h).largest_shift);
    host.set_pill_text(scroll_pill_text(state.stitched.height));
    host.pump();
    return Take::Accepted;
}

// Esc seen since the last look: the capture ends here.
bool escape_ends(const ScrollHost& host, ScrollState& state) {
    if (host.escape_pressed()) state.cancelled = true;
    return state.cancelled;
}

StepEnd scroll_step(const ScrollHost& host, ScrollState& state) {
    if (escape_ends(host, state)) return StepEnd::Stop;
    const ViewRows view = view_rows(state);
    std::uint32_t notches =
        std::uint32_t(std::min<std::uint64_t>(state.step_notches, scroll_max_notches - state.notches));
    for (;;) {
        const Take take = take_step(host, state, view, notches);
        if (take == Take::Accepted) return StepEnd::Next;
        if (take == Take::Stop) return StepEnd::Stop;
        if (notches == 1) {
            // Fully captured when steps were accepted; otherwise the content outran the search.
            state.unfollowed = true;
            return StepEnd::Stop;
        }
        // The page scrolled further a notch than before (or its end cut the step
        // short): back to the last accepted frame, then the same step with one notch.
        if (!scroll_and_settle(host, -std::int32_t(notches), view) || escape_ends(host, state)) return StepEnd::Stop;
        notches = 1;
    }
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
    while (state.notches < scroll_max_notches && state.stitched.height < scroll_max_rows) {
        if (scroll_step(host, state) == StepEnd::Stop) break;
    }
    if (state.chrome && state.chrome->footer != 0 && state.steps > 0)
        append_rows(state.stitched, state.previous, state.h - state.chrome->footer, state.chrome->footer);
    return state;
}

}  // namespace

bool accept_shift(const OverlapMatch& match, float idle, std::optional<StepShift> previous, std::uint32_t notches) {
    if (match.shift < 4 || match.shift >= match.largest_shift || !(match.score <= 26.0f)) return false;
    if (match.score < idle / 2) return true;
    if (!previous || !(match.score < 12.0f)) return false;
    // The expected shift e = p.shift / p.notches x notches; both sides times p.notches
    // keep it in integers.
    const std::uint64_t expected = std::uint64_t(previous->shift) * notches;
    const std::uint64_t actual = std::uint64_t(match.shift) * previous->notches;
    const std::uint64_t delta = actual > expected ? actual - expected : expected - actual;
    return 8 * delta <= expected;
}

std::uint32_t next_step_notches(StepShift accepted, std::uint32_t largest_shift) {
    const std::uint32_t notches = std::max<std::uint32_t>(accepted.notches, 1);
    std::uint32_t count = notches;
    // shift / notches x (count + 1) <= 2m / 3, times 3 x notches.
    while (count < scroll_max_step_notches &&
           3 * std::uint64_t(accepted.shift) * (count + 1) <= 2 * std::uint64_t(largest_shift) * notches)
        ++count;
    return count;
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
    // Not the first frame passed off as a scrolled capture.
    if (state->unfollowed && state->steps == 0) return fail("scroll capture: the content moved too far to follow");
    host.print_line(
        fmt::format("scroll capture: {} steps, {}x{}", state->steps, state->stitched.width, state->stitched.height));
    return finish_stitch(std::move(state->stitched));
}
