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
    // Three wheel notches toward the user: the content moves up.
    std::function<void()> wheel;
    std::function<void(std::chrono::milliseconds)> sleep;
    // Dispatches the thread's waiting messages (no translation).
    std::function<void()> pump;
    std::function<std::chrono::nanoseconds()> now;
    // True while Esc is held down.
    std::function<bool()> escape_down;
    std::function<void(std::string_view line)> print_line;
    // ZANDROVAL_SCROLL_DEBUG is set: one line per step.
    bool debug = false;
};

inline constexpr std::uint64_t scroll_max_steps = 400;
inline constexpr std::uint32_t scroll_max_rows = 40'000;
inline constexpr std::uint32_t scroll_min_height = 80;

// The stitched picture; "first frame" over the capture error when the first grab
// fails, "target too short to scroll-capture" under 80 rows, the pill's platform
// error, or "cancelled" (of kind Cancelled) when Esc ended the capture before
// anything beyond the first frame was stitched.
Result<RasterImage> run_scroll_capture(const ScrollHost& host);

// Whether a step's best shift is trusted: shift >= 4, shift < m, score <= 26 and
// either score < idle / 2 or, after an accepted shift p, score < 12 with
// 8 x |shift - p| <= p.
bool accept_shift(const OverlapMatch& match, float idle, std::optional<std::uint32_t> previous_shift);

// "scroll: chrome — {}px top, {}px bottom".
std::string chrome_line(const Chrome& chrome);
