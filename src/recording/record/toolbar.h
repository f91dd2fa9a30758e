#pragma once
// The recording toolbar's rules: a 196 x 40 client area with a red mark, the
// running clock, a Stop button and an "Esc" hint, placed at the bottom centre of a
// monitor's work area. Everything but the Stop button drags the toolbar.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/handles.h"

inline constexpr std::int32_t toolbar_width = 196;
inline constexpr std::int32_t toolbar_height = 40;
inline constexpr Rect toolbar_stop_rect{104, 7, 152, 33};
inline constexpr Rect toolbar_mark_rect{14, toolbar_height / 2 - 5, 24, toolbar_height / 2 + 5};
inline constexpr Rect toolbar_clock_rect{34, 0, 104, toolbar_height};
inline constexpr Rect toolbar_hint_rect{toolbar_stop_rect.right + 6, 0, toolbar_width - 8, toolbar_height};
// The red mark, as a COLORREF.
inline constexpr std::uint32_t toolbar_mark_color = 0x004444EF;
// Why the session should wait, shown by the system while it ends.
inline constexpr std::string_view toolbar_shutdown_reason = "Saving the recording";

struct ToolbarPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const ToolbarPosition&, const ToolbarPosition&) = default;
};

// Centred across the work area, 64 pixels above its bottom.
ToolbarPosition toolbar_position(const Rect& work_area);

// "mm:ss" of whole seconds; minutes are not limited to two digits.
std::string toolbar_clock_text(std::uint64_t elapsed_seconds);

// Client point on the Stop button (half-open).
bool on_stop_button(std::int32_t x, std::int32_t y);

// What the window does after a handler.
struct ToolbarEffects {
    bool repaint = false;  // InvalidateRect of the whole client, no erasing
    bool close = false;    // DestroyWindow, which ends the recording
    // ShutdownBlockReasonCreate with toolbar_shutdown_reason.
    bool block_shutdown = false;
    // The session ends: stop the recording and wait, within the shared deadline,
    // until it and the other registered work have finished.
    bool wait_for_session_end = false;
    // ShutdownBlockReasonDestroy, after any wait.
    bool unblock_shutdown = false;
    friend bool operator==(const ToolbarEffects&, const ToolbarEffects&) = default;
};

struct ToolbarModel {
    bool stop_hover = false;
    // A shutdown reason is set.
    bool shutdown_blocked = false;
};

// WM_MOUSEMOVE: a change of hover repaints once; moves that keep it do nothing.
ToolbarEffects toolbar_moved(ToolbarModel& model, std::int32_t x, std::int32_t y);
// WM_LBUTTONUP: only the Stop button is client area (everything else answers as the
// caption), so a release here is a click on Stop.
ToolbarEffects toolbar_released();
// WM_KEYDOWN: Esc stops the recording; other keys do nothing.
ToolbarEffects toolbar_key(std::uint32_t virtual_key);
// WM_TIMER: every tick repaints the clock; once the recording's stop flag is set it
// closes.
ToolbarEffects toolbar_timer(bool stop);
// WM_QUERYENDSESSION (answered TRUE): while the recording runs, the reason why the
// session should wait is set.
ToolbarEffects toolbar_query_end_session(ToolbarModel& model, bool stop);
// WM_ENDSESSION: when the session ends, the wait for the recording; either way the
// reason goes (a cancelled end leaves the recording running).
ToolbarEffects toolbar_end_session(ToolbarModel& model, bool ending);
