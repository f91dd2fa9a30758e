#include "recording/record/toolbar_win.h"

#include <windowsx.h>

#include <chrono>

#include "core/base/clock.h"
#include "core/base/gdi_win.h"
#include "core/base/winapi.h"
#include "core/theme/theme.h"
#include "recording/record/toolbar.h"

namespace {

using UniqueFont = OwnedGdi<HFONT>;

struct ToolbarState {
    UniqueFont clock_font;
    UniqueFont label_font;
    std::shared_ptr<RecordingState> state;
    Palette palette{};
    ToolbarModel model;
};

constexpr UINT_PTR clock_timer = 1;
// WDA_EXCLUDEFROMCAPTURE: the toolbar is left out of every capture, the recording's included.
constexpr DWORD exclude_from_capture = 0x11;

UniqueFont make_font(int height, int weight) {
    return UniqueFont(CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI"));
}

ToolbarState* state_of(HWND window) { return reinterpret_cast<ToolbarState*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

RECT to_rect(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

void fill(HDC dc, const Rect& r, COLORREF color) {
    OwnedGdi<HBRUSH> brush(CreateSolidBrush(color));
    const RECT rect = to_rect(r);
    FillRect(dc, &rect, brush.get());
}

void draw_text(HDC dc, HFONT font, COLORREF color, const std::wstring& text, const Rect& r, UINT format) {
    SelectedObject selected(dc, font);
    SetTextColor(dc, color);
    RECT rect = to_rect(r);
    DrawTextW(dc, text.c_str(), int(text.size()), &rect, DT_SINGLELINE | DT_VCENTER | format);
}

std::uint64_t elapsed_seconds(const RecordingState& state) {
    const auto elapsed = monotonic_now() - state.start;
    return elapsed.count() > 0 ? std::uint64_t(elapsed.count() / 1'000'000'000) : 0;
}

void paint(HWND window, const ToolbarState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    fill(dc, Rect{0, 0, toolbar_width, toolbar_height}, s.palette.panel);
    SetBkMode(dc, TRANSPARENT);
    fill(dc, toolbar_mark_rect, toolbar_mark_color);
    draw_text(dc, s.clock_font.get(), s.palette.text, wide_from_utf8(toolbar_clock_text(elapsed_seconds(*s.state))),
              toolbar_clock_rect, DT_LEFT);
    const bool hover = s.model.stop_hover;
    fill(dc, toolbar_stop_rect, hover ? s.palette.accent : s.palette.control);
    draw_text(dc, s.label_font.get(), hover ? s.palette.accent_text : s.palette.text, L"Stop", toolbar_stop_rect,
              DT_CENTER);
    draw_text(dc, s.label_font.get(), s.palette.text_hint, L"Esc", toolbar_hint_rect, DT_LEFT);
    EndPaint(window, &ps);
}

void apply(HWND window, ToolbarEffect effect) {
    if (effect == ToolbarEffect::Repaint) InvalidateRect(window, nullptr, FALSE);
    if (effect == ToolbarEffect::Close) DestroyWindow(window);
}

}  // namespace

LRESULT CALLBACK recording_toolbar_proc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return DefWindowProcW(window, message, wp, lp);
    }
    ToolbarState* s = state_of(window);
    switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        if (s != nullptr) paint(window, *s);
        else ValidateRect(window, nullptr);
        return 0;
    case WM_NCHITTEST: {
        const LRESULT hit = DefWindowProcW(window, message, wp, lp);
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ScreenToClient(window, &p);
        // Everything but the Stop button drags the toolbar.
        if (s != nullptr && on_stop_button(p.x, p.y)) return hit;
        return HTCAPTION;
    }
    case WM_MOUSEMOVE:
        if (s != nullptr) apply(window, toolbar_mouse_move(s->model, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
        return 0;
    case WM_LBUTTONUP:
        // Only the Stop button is client area: a release here is a click on Stop.
        DestroyWindow(window);
        return 0;
    case WM_KEYDOWN: apply(window, toolbar_key(std::uint32_t(wp))); return 0;
    case WM_TIMER:
        if (s != nullptr) apply(window, toolbar_timer(s->state->stop.load()));
        return 0;
    case WM_DESTROY:
        KillTimer(window, clock_timer);
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProcW(window, message, wp, lp);
    }
}

Status run_recording_toolbar(const std::shared_ptr<RecordingState>& state, HMONITOR monitor) {
    auto toolbar = std::make_unique<ToolbarState>();
    toolbar->palette = current_palette();
    toolbar->clock_font = make_font(-16, 600);
    toolbar->label_font = make_font(-13, FW_NORMAL);
    toolbar->state = state;

    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (instance == nullptr) return fail(last_win32_error());
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    if (arrow == nullptr) return fail(last_win32_error());
    WNDCLASSW window_class{};
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = recording_toolbar_proc;
    window_class.hInstance = instance;
    window_class.hCursor = arrow;
    window_class.lpszClassName = recording_toolbar_class;
    RegisterClassW(&window_class);  // a class left from an earlier recording serves

    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);
    const ToolbarPosition at = toolbar_position(
        Rect{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom});
    HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, recording_toolbar_class, L"Recording",
                                  WS_POPUP | WS_VISIBLE, at.x, at.y, toolbar_width, toolbar_height, nullptr, nullptr,
                                  instance, toolbar.get());
    if (window == nullptr) return fail(last_win32_error());
    SetWindowDisplayAffinity(window, exclude_from_capture);
    SetForegroundWindow(window);
    SetTimer(window, clock_timer, 250, nullptr);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return {};
}
