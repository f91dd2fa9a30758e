/*
 * Pure rules for the recording toolbar: each handler takes a message's input, and the ToolbarModel
 * where it needs one, and returns ToolbarEffects for the window procedure to carry out, so nothing
 * here calls Win32. The model holds only the Stop hover and whether a shutdown reason is set. The
 * query and the end of a session pair up through shutdown_blocked, so the reason is set at most
 * once and is dropped only when it was set.
 */
#include "recording/record/toolbar.h"

#include <fmt/format.h>

#include <utility>

// A work area from 0 to 1920 with its bottom at 1040 gives x = (1920 − 196) / 2 = 862 and y = 976.
ToolbarPosition toolbar_position(const Rect& work_area) {
    // Signed arithmetic, truncating toward zero: a narrow work area gives a negative x.
    return ToolbarPosition{work_area.left + (work_area.right - work_area.left - toolbar_width) / 2,
                           work_area.bottom - 64};
}

std::string toolbar_clock_text(std::uint64_t elapsed_seconds) {
    // 3725 seconds gives "62:05", and 59 gives "00:59".
    return fmt::format("{:02}:{:02}", elapsed_seconds / 60, elapsed_seconds % 60);
}

bool on_stop_button(std::int32_t x, std::int32_t y) {
    const Rect& r = toolbar_stop_rect;
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

ToolbarEffects toolbar_moved(ToolbarModel& model, std::int32_t x, std::int32_t y) {
    const bool hover = on_stop_button(x, y);
    if (hover == model.stop_hover) return {};
    model.stop_hover = hover;
    return {.repaint = true};
}

ToolbarEffects toolbar_released() { return {.close = true}; }

ToolbarEffects toolbar_key(std::uint32_t virtual_key) {
    constexpr std::uint32_t escape = 0x1B;
    return {.close = virtual_key == escape};
}

ToolbarEffects toolbar_timer(bool stop) {
    if (stop) return {.close = true};
    return {.repaint = true};
}

ToolbarEffects toolbar_query_end_session(ToolbarModel& model, bool stop) {
    if (stop || model.shutdown_blocked) return {};
    model.shutdown_blocked = true;
    return {.block_shutdown = true};
}

ToolbarEffects toolbar_end_session(ToolbarModel& model, bool ending) {
    const bool blocked = std::exchange(model.shutdown_blocked, false);
    return {.wait_for_session_end = ending, .unblock_shutdown = blocked};
}
