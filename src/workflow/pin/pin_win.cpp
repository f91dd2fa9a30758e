// Pins on the platform: opening one, its window procedure, its paint and its
// context menu. The procedure decodes messages, calls the pin's portable state and
// geometry and carries out what they answer.
#include "workflow/pin/pin.h"

#include "core/base/winapi.h"
#include "workflow/pin/pin_win.h"

#include <windowsx.h>

#include <atomic>
#include <memory>
#include <string>

#include "core/base/dib_win.h"
#include "core/base/paint_win.h"
#include "core/base/winapi_handles.h"
#include "core/base/window_win.h"
#include "core/output/clipboard.h"
#include "core/theme/theme.h"
#include "workflow/pin/list.h"

static_assert(std::uint32_t(PinHit::Caption) == HTCAPTION && std::uint32_t(PinHit::Left) == HTLEFT &&
              std::uint32_t(PinHit::Right) == HTRIGHT && std::uint32_t(PinHit::Top) == HTTOP &&
              std::uint32_t(PinHit::TopLeft) == HTTOPLEFT && std::uint32_t(PinHit::TopRight) == HTTOPRIGHT &&
              std::uint32_t(PinHit::Bottom) == HTBOTTOM && std::uint32_t(PinHit::BottomLeft) == HTBOTTOMLEFT &&
              std::uint32_t(PinHit::BottomRight) == HTBOTTOMRIGHT);
static_assert(pin_sizing_top == WMSZ_TOP && pin_sizing_bottom == WMSZ_BOTTOM);

namespace {

std::atomic<std::size_t> live_states{0};

// Every pin state is counted from its making to its release.
struct ReleasePinState {
    void operator()(PinState* state) const {
        delete state;
        --live_states;
    }
};
using OwnedPinState = std::unique_ptr<PinState, ReleasePinState>;

OwnedPinState new_state(PinState state) {
    ++live_states;
    return OwnedPinState(new PinState(std::move(state)));
}

PinState* state_of(HWND window) { return window_state<PinState>(window); }

void paint(HWND window, const PinState& state) {
    const WindowPaint paint(window);
    HDC dc = paint.dc();
    if (dc == nullptr) return;
    const PinPaint plan = pin_paint(state.width, state.height, state.zoom);
    const BITMAPINFO info = top_down_dib_info(LONG(state.width), LONG(state.height));
    SetStretchBltMode(dc, HALFTONE);
    StretchDIBits(dc, pin_border, pin_border, plan.image_width, plan.image_height, 0, 0, int(state.width),
                  int(state.height), state.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    for (const Rect& edge : plan.border) fill_rect(dc, edge, state.accent);
}

void close_all_pins() {
    // Each destroyed pin leaves the list inside DestroyWindow: walk a copy.
    for (WindowHandle pin : pin_windows()) DestroyWindow(to_hwnd(pin));
}

void run_context_menu(HWND window) {
    OwnedMenu menu(CreatePopupMenu());
    if (!menu) return;
    for (const PinMenuItem& item : pin_menu_items) {
        const std::wstring label = to_wide(item.label);
        AppendMenuW(menu.get(), MF_STRING, UINT_PTR(item.command), label.c_str());
    }
    POINT at{};
    if (!GetCursorPos(&at)) at = {0, 0};
    SetForegroundWindow(window);
    const UINT id = UINT(TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, window, nullptr));
    menu.reset();

    switch (pin_command(id)) {
    case PinCommand::CopyImage:
        // The menu's loop may have let the pin be closed: read the state afresh.
        if (const PinState* state = state_of(window)) {
            // A failure is not reported.
            (void)copy_image_to_clipboard(pin_image(*state), std::nullopt);
        }
        break;
    case PinCommand::Close: DestroyWindow(window); break;
    case PinCommand::CloseAll: close_all_pins(); break;
    case PinCommand::None: break;
    }
}

// Carries out a handler's effects; false when the window was destroyed.
bool carry_out(HWND window, const PinEffects& effects) {
    if (!carry_out_common(window, {.close = effects.close})) return false;
    if (effects.resize)
        SetWindowPos(window, nullptr, 0, 0, effects.resize->width, effects.resize->height, SWP_NOMOVE | SWP_NOZORDER);
    if (effects.repaint) InvalidateRect(window, nullptr, TRUE);
    return true;
}

LRESULT destroyed(HWND window) {
    // The failed creation's caller reads the last error after this.
    const DWORD last_error = GetLastError();
    remove_pin_window(from_hwnd(window));
    take_window_state<PinState, ReleasePinState>(window).reset();
    SetLastError(last_error);
    return 0;
}

}  // namespace

LRESULT CALLBACK pin_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Messages that need no state.
    switch (message) {
    case WM_NCCREATE: return attach_window_state(window, wparam, lparam);
    case WM_ERASEBKGND: return 1;
    case WM_GETMINMAXINFO:
        if (lparam != 0) reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = {pin_min_width, pin_min_height};
        return 0;
    case WM_NCCALCSIZE:
        // The whole window is client area: no frame is drawn. Also for the FALSE form
        // that window creation sends, which would otherwise give the new pin a frame
        // (and a smaller zoom from its client width) until its first resize.
        return 0;
    case WM_NCHITTEST: {
        RECT frame{};
        if (!GetWindowRect(window, &frame)) frame = {};
        return LRESULT(pin_hit_test(from_win_rect(frame), {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}));
    }
    case WM_NCLBUTTONDBLCLK: DestroyWindow(window); return 0;
    case WM_NCRBUTTONDOWN:
        // Not handed on: the default may capture the mouse and take the button's
        // release itself (waiting for a system-menu click), and the release must
        // arrive as WM_NCRBUTTONUP to open the pin's menu.
        return 0;
    case WM_KEYDOWN: carry_out(window, pin_key(std::uint32_t(wparam))); return 0;
    case WM_NCDESTROY: return destroyed(window);
    default: break;
    }

    PinState* state = state_of(window);
    switch (message) {
    case WM_SIZE:
        if (state != nullptr) carry_out(window, pin_resized(*state, LOWORD(lparam)));
        return 0;
    case WM_PAINT:
        if (state != nullptr) {
            paint(window, *state);
        } else {
            ValidateRect(window, nullptr);  // nothing to paint; do not ask again
        }
        return 0;
    case WM_NCRBUTTONUP:
    case WM_RBUTTONUP:
        if (state != nullptr) run_context_menu(window);
        return 0;
    case WM_MOUSEWHEEL:
        if (state != nullptr) carry_out(window, pin_wheel(*state, GET_WHEEL_DELTA_WPARAM(wparam)));
        return 0;
    case WM_SIZING:
        if (state != nullptr && lparam != 0) {
            auto* proposed = reinterpret_cast<RECT*>(lparam);
            *proposed = to_win_rect(
                pin_keep_aspect(from_win_rect(*proposed), std::uint32_t(wparam), state->width, state->height));
        }
        return TRUE;
    default: return DefWindowProcW(window, message, wparam, lparam);
    }
}

Status show_pin(const RasterImage& capture, MonitorHandle monitor) {
    Result<PinState> state = make_pin_state(capture, 1.0f, current_palette().accent);
    if (!state) return fail(std::move(state).error());

    // A failed query leaves an empty work area: the 400 x 300 minimums at (0, 0).
    const Rect work = monitor_work_area(to_hmonitor(monitor)).value_or(Rect{});
    POINT cursor{};
    if (!GetCursorPos(&cursor)) cursor = {0, 0};
    const PinPlacement placement = place_pin(work, {cursor.x, cursor.y}, capture.width, capture.height);
    state->zoom = placement.zoom;

    HINSTANCE module = GetModuleHandleW(nullptr);
    if (module == nullptr) return fail(last_win32_error());
    HCURSOR move_cursor = LoadCursorW(nullptr, IDC_SIZEALL);
    if (move_cursor == nullptr) return fail(last_win32_error());

    register_window_class(module, {.name = pin_class_name,
                                   .procedure = pin_window_proc,
                                   .style = CS_HREDRAW | CS_VREDRAW,
                                   .cursor = move_cursor});  // dragging anywhere moves the pin

    OwnedPinState owned = new_state(std::move(*state));
    SetLastError(0);  // a creation refused without a code must not report an older one
    const Rect& r = placement.window;
    // WS_EX_TOOLWINDOW keeps the pin off the taskbar; WS_THICKFRAME lets it be sized
    // although WM_NCCALCSIZE gives it no frame. The window releases the state at its
    // WM_NCDESTROY, also when the creation fails after WM_NCCREATE.
    HWND window = create_window_owning(module,
                                       {.ex_style = WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                                        .class_name = pin_class_name,
                                        .title = pin_title,
                                        .style = WS_POPUP | WS_VISIBLE | WS_THICKFRAME,
                                        .x = r.left,
                                        .y = r.top,
                                        .width = r.width(),
                                        .height = r.height()},
                                       std::move(owned));
    const DWORD code = GetLastError();
    if (window == nullptr) {
        if (code == 0) return fail("create pin window failed");
        return fail(win32_error(code).context("create pin window"));
    }
    add_pin_window(from_hwnd(window));
    SetForegroundWindow(window);
    return {};
}

const PinState* pin_window_state(WindowHandle window) {
    HWND hwnd = to_hwnd(window);
    wchar_t name[32] = {};
    if (GetClassNameW(hwnd, name, 32) == 0 || std::wstring_view(name) != pin_class_name) return nullptr;
    return state_of(hwnd);
}

std::size_t live_pin_states() { return live_states; }
