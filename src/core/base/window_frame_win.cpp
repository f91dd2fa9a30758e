/*
 * Windows side of window sizing: reads the frame from a live window, or predicts one from a style,
 * and feeds it to the portable arithmetic. That arithmetic sizes a window as it opens and keeps
 * its client size across DPI changes, measuring the real frame again once the window has moved.
 */
#include "core/base/window_frame_win.h"

#include "core/base/dpi_win.h"

namespace {

WindowSize client_size(HWND window) {
    RECT client{};
    // On failure the client counts as 0 x 0, so the whole window is taken as frame.
    if (!GetClientRect(window, &client)) return {};
    return {client.right - client.left, client.bottom - client.top};
}

}  // namespace

FrameSize window_frame(HWND window) {
    RECT outer{};
    // On failure the frame counts as zero.
    if (!GetWindowRect(window, &outer)) return {};
    return measured_frame({outer.left, outer.top, outer.right, outer.bottom}, client_size(window));
}

FrameSize expected_frame(DWORD style, DWORD ex_style) {
    RECT outer{0, 0, 0, 0};
    if (!AdjustWindowRectEx(&outer, style, FALSE, ex_style)) return {};
    // From an empty rectangle, AdjustWindowRectEx grows left and top negative and right and bottom
    // positive, so measuring against a 0 x 0 client yields the whole frame.
    return measured_frame({outer.left, outer.top, outer.right, outer.bottom}, {0, 0});
}

void show_sized_window(HWND window, const std::function<Rect(FrameSize frame)>& place) {
    // The frame is measured before the window is shown, so `place` sees the one it really has.
    const Rect r = place(window_frame(window));
    // Failures leave the window where it was made; it is shown all the same.
    SetWindowPos(window, nullptr, r.left, r.top, r.width(), r.height(), SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window, SW_SHOW);
}

LRESULT answer_dpi_scaled_size(HWND window, WPARAM wparam, LPARAM lparam, WindowSize client) {
    auto* size = reinterpret_cast<SIZE*>(lparam);
    if (size == nullptr) return FALSE;
    // The low word of wparam is the new DPI. The frame is scaled from the window's present DPI to
    // that one.
    const WindowSize outer = outer_size_at_dpi(window_frame(window), client, window_dpi(window), LOWORD(wparam));
    size->cx = outer.width;
    size->cy = outer.height;
    return TRUE;
}

LRESULT keep_client_at_dpi_change(HWND window, LPARAM lparam, WindowSize client) {
    const auto* suggested = reinterpret_cast<const RECT*>(lparam);
    if (suggested == nullptr) return 0;
    constexpr UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, flags);
    // The frame at the new DPI is known once the window stands there.
    if (client_size(window) == client) return 0;
    const WindowSize outer = outer_size(window_frame(window), client);
    // SWP_NOMOVE keeps the suggested position and changes only the size.
    SetWindowPos(window, nullptr, 0, 0, outer.width, outer.height, flags | SWP_NOMOVE);
    return 0;
}
