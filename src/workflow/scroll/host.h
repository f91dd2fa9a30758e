#pragma once
// The scrolling capture over a host record of what it needs from the platform, so
// that tests drive the whole loop with a fake page, a fake clock and fake keys.
// scroll_win.cpp fills the record for a real window or region.
//
// Order: the pointer is parked over the target, 120 ms, the pill; the first frame;
// then each step (loop guard, Esc, wheel, settle, idle check, overlap search,
// acceptance, chrome once, stitching) until an end condition; the footer once; the
// pill destroyed and the pointer restored (on every path, errors included); the
// result.
//
// The wheel step fits the target: targets scroll anything from a few dozen pixels
// a notch (an editor) to a whole screen, and a step the overlap search cannot
// reach stitches nothing. The first step sends one notch; after each accepted step
// the next takes as many notches, up to three, as the shift per notch allows while
// staying within two thirds of the largest shift the search tries. A step of
// several notches that finds no match is scrolled back and taken again with one.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/error.h"
#include "core/base/raster.h"
#include "workflow/scroll/chrome.h"
#include "workflow/scroll/overlap.h"

struct ScrollHost {
    // Remembers the pointer position and moves the pointer to the target's centre.
    std::function<void()> park_pointer;
    // Shows the progress pill with its first text; the platform error when it cannot.
    std::function<Status(std::u16string_view text)> show_pill;
    // New pill text; the pill is repainted.
    std::function<void(std::u16string_view text)> set_pill_text;
    // Destroys the pill if it is shown, puts the pointer back, releases the pill's
    // font and pumps messages.
    std::function<void()> finish;

    // One frame of the target.
    std::function<Result<RasterImage>()> grab;
    // Wheel notches toward the user (the content moves up); negative ones scroll back.
    std::function<void(std::int32_t notches)> wheel;
    std::function<void(std::chrono::milliseconds)> sleep;
    // Dispatches the thread's waiting messages (no translation).
    std::function<void()> pump;
    std::function<std::chrono::nanoseconds()> now;
    // True once Esc was pressed since the pill was shown, or while it is held down.
    std::function<bool()> escape_pressed;
    std::function<void(std::string_view line)> print_line;
    // ZANDROVAL_SCROLL_DEBUG is set: one line per step.
    bool debug = false;
};

// The wheel notches of accepted steps; 400 steps of three notches.
inline constexpr std::uint64_t scroll_max_notches = 1'200;
inline constexpr std::uint32_t scroll_max_step_notches = 3;
inline constexpr std::uint32_t scroll_max_rows = 40'000;
inline constexpr std::uint32_t scroll_min_height = 80;

// The stitched picture; "first frame" over the capture error when the first grab
// fails, "target too short to scroll-capture" under 80 rows, the pill's platform
// error, "cancelled" (of kind Cancelled) when Esc ended the capture before anything
// beyond the first frame was stitched, or "scroll capture: the content moved too
// far to follow" when the picture moved at the first step but even one notch could
// not be matched.
Result<RasterImage> run_scroll_capture(const ScrollHost& host);

// An accepted step: by how many rows the content moved, for how many notches.
struct StepShift {
    std::uint32_t shift = 0;
    std::uint32_t notches = 1;
};

// Whether a step's best shift is trusted: shift >= 4, shift < m, score <= 26 and
// either score < idle / 2 or, after an accepted step p, score < 12 with
// 8 x |shift - e| <= e, where e is p's shift per notch times this step's notches.
bool accept_shift(const OverlapMatch& match, float idle, std::optional<StepShift> previous, std::uint32_t notches);

// The notches of the step after an accepted one: its own, plus one while the shift
// per notch times the new count stays at or below two thirds of m, the largest
// shift the search tries in the view from now on; at most three.
std::uint32_t next_step_notches(StepShift accepted, std::uint32_t largest_shift);

// "scroll: chrome — {}px top, {}px bottom".
std::string chrome_line(const Chrome& chrome);
