#include "workflow/scroll/pill_win.h"

#include "core/base/winapi.h"
#include "workflow/scroll/pill.h"

namespace {

// WDA_EXCLUDEFROMCAPTURE: the pill never shows in the frames it watches.
constexpr DWORD exclude_from_capture = 0x11;

void paint(HWND window, const ScrollPillState& state) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client{0, 0, state.width, state.height};
    OwnedGdi<HBRUSH> brush(CreateSolidBrush(state.palette.panel));
    FillRect(dc, &client, brush.get());
    SetBkMode(dc, TRANSPARENT);
    {
        SelectedObject font(dc, state.font.get());
        SetTextColor(dc, state.palette.text);
        const std::wstring text = to_wide(state.pill_text);
        DrawTextW(dc, text.c_str(), int(text.size()), &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    EndPaint(window, &ps);
}

}  // namespace

LRESULT CALLBACK scroll_pill_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return DefWindowProcW(window, message, wparam, lparam);
    }
    auto* state = reinterpret_cast<ScrollPillState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        if (state == nullptr) break;
        paint(window, *state);
        return 0;
    default: break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

Result<std::unique_ptr<ScrollPill>> ScrollPill::show(HMONITOR monitor, std::u16string_view text) {
    std::unique_ptr<ScrollPill> pill(new ScrollPill());
    ScrollPillState& state = *pill->state_;
    state.pill_text = text;
    state.palette = current_palette();
    state.width = scroll_pill_width;
    state.height = scroll_pill_height;
    state.font.reset(CreateFontW(-15, 0, 0, 0, 500, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Segoe UI"));

    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (instance == nullptr) return fail(last_win32_error());
    // Class style 0, no cursor, icon or background brush: the pill paints itself.
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = scroll_pill_proc;
    window_class.hInstance = instance;
    window_class.lpszClassName = scroll_pill_class;
    RegisterClassW(&window_class);  // a class left from an earlier capture serves

    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);  // a failure leaves the work area zero
    const PillOrigin at =
        scroll_pill_origin(Rect{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom});
    // WS_EX_TOOLWINDOW: off the taskbar; WS_EX_TOPMOST: above the target.
    pill->window_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, scroll_pill_class, L"Zandroval",
                                    WS_POPUP | WS_VISIBLE, at.x, at.y, scroll_pill_width, scroll_pill_height, nullptr,
                                    nullptr, instance, &state);
    if (pill->window_ == nullptr) return fail(last_win32_error());
    SetWindowDisplayAffinity(pill->window_, exclude_from_capture);  // failure ignored (Wine answers 8)
    return pill;
}

ScrollPill::~ScrollPill() { destroy_window(); }

void ScrollPill::set_text(std::u16string_view text) {
    state_->pill_text = text;
    if (window_ != nullptr) InvalidateRect(window_, nullptr, FALSE);
}

void ScrollPill::destroy_window() {
    if (window_ != nullptr) DestroyWindow(window_);
    window_ = nullptr;
}
