/*
 * Runs the progress pill as a Win32 window. show registers the window class, creates a floating
 * window that reaches the ScrollPillState through its user data, and registers Esc as a hotkey on
 * it. The window procedure paints the text and sets the state's flag when that hotkey arrives.
 * set_text and escape_pressed change or read that state from the capture. destroy_window, which
 * the destructor also calls, gives the hotkey back before destroying the window.
 */
#include "workflow/scroll/pill_win.h"

#include "core/base/paint_win.h"
#include "core/base/winapi.h"
#include "core/base/window_win.h"
#include "workflow/scroll/pill.h"

namespace {

void paint(HWND window, const ScrollPillState& state) {
    const WindowPaint paint(window);
    HDC dc = paint.dc();
    const Rect client{0, 0, state.width, state.height};
    fill_rect(dc, client, state.palette.panel);
    SetBkMode(dc, TRANSPARENT);
    draw_text_line(dc, state.font.get(), state.palette.text, client, state.pill_text, DT_CENTER);
}

}  // namespace

LRESULT CALLBACK scroll_pill_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) return attach_window_state(window, wparam, lparam);
    auto* state = window_state<ScrollPillState>(window);
    switch (message) {
    // The paint fills the whole client area, so skipping the default erase avoids drawing it
    // twice.
    case WM_ERASEBKGND: return 1;
    case WM_HOTKEY:
        // Messages that arrive before the state is attached see it null.
        if (state != nullptr && wparam == scroll_escape_hotkey_id) state->escape_pressed = true;
        return 0;
    case WM_PAINT:
        if (state == nullptr) break;
        paint(window, *state);
        return 0;
    default: break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

Result<std::unique_ptr<ScrollPill>> ScrollPill::show(HMONITOR monitor, std::u16string_view text) {
    // Plain new is used because the constructor is private and make_unique cannot reach it.
    std::unique_ptr<ScrollPill> pill(new ScrollPill());
    ScrollPillState& state = *pill->state_;
    state.pill_text = text;
    state.palette = current_palette();
    state.width = scroll_pill_width;
    state.height = scroll_pill_height;
    // The font belongs to the state, which the pill releases after its destructor has destroyed
    // the window.
    state.font = create_ui_font(15, 500);

    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (instance == nullptr) return fail(last_win32_error());
    // Class style 0, no cursor or icon: the pill paints itself.
    register_window_class(instance, {.name = scroll_pill_class, .procedure = scroll_pill_proc});

    // A failed query leaves the work area zero.
    const PillOrigin at = scroll_pill_origin(monitor_work_area(monitor).value_or(Rect{}));
    // Above the target, and never in the frames it watches.
    pill->window_ = create_floating_window(instance,
                                           {.class_name = scroll_pill_class,
                                            .title = L"Zandroval",
                                            .x = at.x,
                                            .y = at.y,
                                            .width = scroll_pill_width,
                                            .height = scroll_pill_height},
                                           &state);
    if (pill->window_ == nullptr) return fail(last_win32_error());
    // No repeats: one press is enough, and the flag stays set.
    pill->holds_escape_ = RegisterHotKey(pill->window_, scroll_escape_hotkey_id, MOD_NOREPEAT, VK_ESCAPE) != FALSE;
    return pill;
}

ScrollPill::~ScrollPill() { destroy_window(); }

void ScrollPill::set_text(std::u16string_view text) {
    state_->pill_text = text;
    // FALSE leaves the background untouched; the paint covers the whole area anyway.
    if (window_ != nullptr) InvalidateRect(window_, nullptr, FALSE);
}

void ScrollPill::destroy_window() {
    if (holds_escape_) UnregisterHotKey(window_, scroll_escape_hotkey_id);
    holds_escape_ = false;
    if (window_ != nullptr) DestroyWindow(window_);
    window_ = nullptr;
}

bool ScrollPill::escape_pressed() {
    // The hotkey may still wait in the queue: the capture pumps only at fixed points.
    MSG msg;
    while (window_ != nullptr && PeekMessageW(&msg, window_, WM_HOTKEY, WM_HOTKEY, PM_REMOVE)) DispatchMessageW(&msg);
    return state_->escape_pressed;
}
