// The overlay's window procedure: it decodes a message, calls the model and
// carries out the effects.
#include "workflow/overlay/window_win.h"

#include "core/base/window_win.h"

namespace {

// Client coordinates as the message packs them: signed 16-bit.
OverlayPoint point_of(LPARAM lparam) {
    return OverlayPoint{std::int32_t(std::int16_t(LOWORD(lparam))), std::int32_t(std::int16_t(HIWORD(lparam)))};
}

// False when the window was destroyed: the caller must return at once.
bool carry_out(HWND window, const OverlayEffects& effects) {
    return carry_out_common(window, {.repaint = effects.repaint, .close = effects.close});
}

}  // namespace

LRESULT CALLBACK overlay_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) return attach_window_state(window, wparam, lparam);
    auto* state = window_state<OverlayState>(window);
    if (state == nullptr) return DefWindowProcW(window, message, wparam, lparam);
    OverlayModel& model = state->model;
    switch (message) {
    case WM_PAINT: paint_overlay(window, *state); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
        SetCursor(cursor_over_toolbar(model, state->services.cursor_pos()) ? state->arrow : state->cross);
        return TRUE;
    case WM_LBUTTONDOWN: {
        const OverlayPoint p = point_of(lparam);
        const OverlayPoint on_screen{p.x + model.origin.x, p.y + model.origin.y};
        if (ignore_press(state->press_guard, std::uint32_t(GetMessageTime()), on_screen)) return 0;
        carry_out(window, overlay_pressed(model, p));
        return 0;
    }
    case WM_MOUSEMOVE: carry_out(window, overlay_moved(model, point_of(lparam))); return 0;
    case WM_LBUTTONUP:
        if (ignore_release(state->press_guard)) return 0;
        carry_out(window, overlay_released(model, point_of(lparam), state->services));
        return 0;
    case WM_KEYDOWN: carry_out(window, overlay_key(model, std::uint32_t(wparam), state->services)); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wparam, lparam);
    }
}
