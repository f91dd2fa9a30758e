/*
 * The Win32 side of the recording toolbar. run_recording_toolbar builds a ToolbarState (fonts,
 * palette, the shared RecordingState, services), creates the floating window with that state
 * attached, starts a 250 ms timer and runs the message loop. recording_toolbar_proc passes each
 * message to the pure handlers of toolbar.h and carries out the effects they return: repaint and
 * close through carry_out_common, and the shutdown reason and the session-end wait through
 * ToolbarServices. The RecordingState's stop flag is shared with the recorder thread and the
 * session-end callback, and the timer polls that flag to close the window.
 */
#include "recording/record/toolbar_win.h"

#include <windowsx.h>

#include <chrono>

#include "core/base/clock.h"
#include "core/base/paint_win.h"
#include "core/base/winapi.h"
#include "core/base/window_win.h"
#include "core/theme/theme.h"
#include "recording/record/toolbar.h"

namespace {

using UniqueFont = OwnedGdi<HFONT>;

// Owned by run_recording_toolbar's unique_ptr and reached from the procedure through window_state.
// services points at the caller's ToolbarServices, so those must stay alive for as long as the
// message loop runs.
struct ToolbarState {
    UniqueFont clock_font;
    UniqueFont label_font;
    std::shared_ptr<RecordingState> state;
    Palette palette{};
    ToolbarModel model;
    const ToolbarServices* services = nullptr;
};

constexpr UINT_PTR clock_timer = 1;

// Whole seconds since the state's start, truncated, so 2.9 s shows as 00:02. A clock reading at or
// before the start gives 0, never a wrapped value.
std::uint64_t elapsed_seconds(const RecordingState& state) {
    const auto elapsed = monotonic_now() - state.start;
    return elapsed.count() > 0 ? std::uint64_t(elapsed.count() / 1'000'000'000) : 0;
}

// Paints the whole client every time, starting with the panel fill. WM_ERASEBKGND returns 1, so
// this fill is the only background the toolbar gets.
void paint(HWND window, const ToolbarState& s) {
    const WindowPaint paint(window);
    HDC dc = paint.dc();
    fill_rect(dc, Rect{0, 0, toolbar_width, toolbar_height}, s.palette.panel);
    SetBkMode(dc, TRANSPARENT);
    fill_rect(dc, toolbar_mark_rect, toolbar_mark_color);
    draw_text_line(dc, s.clock_font.get(), s.palette.text, toolbar_clock_rect,
                   wide_from_utf8(toolbar_clock_text(elapsed_seconds(*s.state))), DT_LEFT);
    const bool hover = s.model.stop_hover;
    fill_rect(dc, toolbar_stop_rect, hover ? s.palette.accent : s.palette.control);
    draw_text_line(dc, s.label_font.get(), hover ? s.palette.accent_text : s.palette.text, toolbar_stop_rect, L"Stop",
                   DT_CENTER);
    draw_text_line(dc, s.label_font.get(), s.palette.text_hint, toolbar_hint_rect, L"Esc", DT_LEFT);
}

// Carries out a handler's effects; false when the window was destroyed.
bool carry_out(HWND window, const ToolbarEffects& effects) {
    // Only repaint and close go through the common path. The shutdown effects are handled by
    // carry_out_session_end.
    return carry_out_common(window, {.repaint = effects.repaint, .close = effects.close});
}

// The effects of the session's end: the reason, and the wait for the recording's
// file (the toolbar stays until its timer sees the stop afterwards).
void carry_out_session_end(HWND window, const ToolbarState& s, const ToolbarEffects& effects) {
    // Each of the three steps runs only when its flag is set, and they run in this order. In
    // WM_ENDSESSION the reason therefore stays until the wait for the recording returns.
    if (effects.block_shutdown) s.services->block_shutdown(window, wide_from_utf8(toolbar_shutdown_reason).c_str());
    if (effects.wait_for_session_end) s.services->session_end->end(s.services->timing);
    if (effects.unblock_shutdown) s.services->unblock_shutdown(window);
}

}  // namespace

// s is null until WM_NCCREATE attaches the state, and it can be null later too. Each case that
// reads the state checks for null first.
LRESULT CALLBACK recording_toolbar_proc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_NCCREATE) return attach_window_state(window, wp, lp);
    ToolbarState* s = window_state<ToolbarState>(window);
    switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        if (s != nullptr) paint(window, *s);
        else ValidateRect(window, nullptr);
        return 0;
    // Points off the Stop button answer HTCAPTION, so pressing there drags the window and no
    // WM_LBUTTONUP reaches the client. That is why toolbar_released needs no position.
    case WM_NCHITTEST: {
        const LRESULT hit = DefWindowProcW(window, message, wp, lp);
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ScreenToClient(window, &p);
        // Everything but the Stop button drags the toolbar.
        if (s != nullptr && on_stop_button(p.x, p.y)) return hit;
        return HTCAPTION;
    }
    case WM_MOUSEMOVE:
        if (s != nullptr) carry_out(window, toolbar_moved(s->model, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
        return 0;
    case WM_LBUTTONUP: carry_out(window, toolbar_released()); return 0;
    case WM_KEYDOWN: carry_out(window, toolbar_key(std::uint32_t(wp))); return 0;
    case WM_TIMER:
        if (s != nullptr) carry_out(window, toolbar_timer(s->state->stop.load()));
        return 0;
    // Always answers TRUE so the end can go on. The reason only asks the system to show why the
    // session should wait.
    case WM_QUERYENDSESSION:
        if (s != nullptr) carry_out_session_end(window, *s, toolbar_query_end_session(s->model, s->state->stop.load()));
        return TRUE;
    // wp is nonzero when the session really ends. The wait for the registered work, the
    // recording's stop included, then happens inside this handler, before it returns.
    case WM_ENDSESSION:
        if (s != nullptr) carry_out_session_end(window, *s, toolbar_end_session(s->model, wp != FALSE));
        return 0;
    // Drops any reason still set through toolbar_end_session with false, which never waits, and
    // then posts the quit that ends run_window_loop.
    case WM_DESTROY:
        KillTimer(window, clock_timer);
        if (s != nullptr) carry_out_session_end(window, *s, toolbar_end_session(s->model, false));
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProcW(window, message, wp, lp);
    }
}

ToolbarServices real_toolbar_services() {
    return ToolbarServices{
        .block_shutdown = [](HWND window, const wchar_t* reason) { ShutdownBlockReasonCreate(window, reason); },
        .unblock_shutdown = [](HWND window) { ShutdownBlockReasonDestroy(window); },
        .timing = steady_session_end_timing(),
        .session_end = &process_session_end(),
    };
}

Status run_recording_toolbar(const std::shared_ptr<RecordingState>& state, HMONITOR monitor,
                             const ToolbarServices& services) {
    auto toolbar = std::make_unique<ToolbarState>();
    toolbar->services = &services;
    toolbar->palette = current_palette();
    toolbar->clock_font = create_ui_font(16, FW_SEMIBOLD);
    toolbar->label_font = create_ui_font(13, FW_NORMAL);
    toolbar->state = state;

    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (instance == nullptr) return fail(last_win32_error());
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    if (arrow == nullptr) return fail(last_win32_error());
    register_window_class(instance, {.name = recording_toolbar_class,
                                     .procedure = recording_toolbar_proc,
                                     .style = CS_HREDRAW | CS_VREDRAW,
                                     .cursor = arrow});

    // A failed query leaves the work area zero.
    const ToolbarPosition at = toolbar_position(monitor_work_area(monitor).value_or(Rect{}));
    // Left out of every capture, the recording's included.
    HWND window = create_floating_window(instance,
                                         {.class_name = recording_toolbar_class,
                                          .title = L"Recording",
                                          .x = at.x,
                                          .y = at.y,
                                          .width = toolbar_width,
                                          .height = toolbar_height},
                                         toolbar.get());
    if (window == nullptr) return fail(last_win32_error());
    SetForegroundWindow(window);
    // Ticks every 250 ms, so the clock's repaint and the poll of the stop flag each lag by up to
    // about a quarter second.
    SetTimer(window, clock_timer, 250, nullptr);

    // Every message is dispatched. A quit that was not the toolbar's own leaves the
    // window standing; destroyed without its state (which goes next), its WM_DESTROY
    // posts the quit again for the caller's loop.
    run_window_loop(window, {});
    // Success whenever the window was made, whatever ended the loop.
    return {};
}
