/*
 * Decides whether the overlay's first left press, and the release after it, are ignored because
 * they finish a double click begun on the tray icon. The first press always uses up the guard's
 * click, so only that press can be ignored.
 */
#include "workflow/overlay/opening_click.h"

#include <cstdlib>
#include <utility>

bool completes_double_click(const OpeningClick& click, std::uint32_t press_time, OverlayPoint press) {
    // Message times wrap with the tick count; the difference does not.
    const std::int32_t elapsed = std::int32_t(press_time - click.time);
    // A click at 1000 ms and a press at 1400 ms with a 500 ms limit give 400, which passes on to
    // the distance test.
    if (elapsed > std::int64_t(click.double_click_time)) return false;
    const std::int64_t dx = std::abs(std::int64_t(press.x) - click.cursor.x);
    const std::int64_t dy = std::abs(std::int64_t(press.y) - click.cursor.y);
    return dx <= click.double_click_width / 2 && dy <= click.double_click_height / 2;
}

bool ignore_press(PressGuard& guard, std::uint32_t press_time, OverlayPoint press) {
    std::optional<OpeningClick> click = std::exchange(guard.click, std::nullopt);
    guard.swallowing = click && completes_double_click(*click, press_time, press);
    return guard.swallowing;
}

bool ignore_release(PressGuard& guard) { return std::exchange(guard.swallowing, false); }
