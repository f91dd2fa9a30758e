// The "Recording saved" window: opening, the window procedure and painting. The
// procedure decodes messages, calls the portable model and carries out the effects
// it returns.
#include "recording/recdone/recdone.h"

#include "core/base/winapi.h"

#include <windowsx.h>

#include <memory>
#include <string_view>
#include <utility>

#include "core/appicon/appicon_win.h"
#include "core/base/dpi_win.h"
#include "core/base/gdi_win.h"
#include "core/base/winapi_handles.h"
#include "core/output/clipboard.h"
#include "core/output/shell_actions.h"
#include "core/theme/theme.h"

namespace {

constexpr wchar_t recdone_class[] = L"zandroval_recdone";

using FontOwner = OwnedGdi<HFONT>;

struct RecdoneState {
    RecdoneModel model;
    RecdoneServices services;
    FontOwner button_font;
    FontOwner small_font;
    FontOwner heading_font;
    Palette palette;
    // Set once CreateWindowExW returned the window: from then on the window frees the
    // state at WM_NCDESTROY; before that (a creation that failed) the opener does.
    bool owned_by_window = false;
};

FontOwner make_font(std::int32_t height, int weight) {
    return FontOwner(CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI"));
}

HFONT font_of(const RecdoneState& state, RecdoneFont font) {
    switch (font) {
    case RecdoneFont::Button: return state.button_font.get();
    case RecdoneFont::Heading: return state.heading_font.get();
    case RecdoneFont::Small: break;
    }
    return state.small_font.get();
}

void fill(HDC dc, const Rect& rect, COLORREF colour) {
    OwnedGdi<HBRUSH> brush(CreateSolidBrush(colour));
    RECT r = to_win_rect(rect);
    FillRect(dc, &r, brush.get());
}

void draw_text(HDC dc, const RecdoneState& state, const RecdoneText& text) {
    SelectedObject font(dc, font_of(state, text.font));
    SetTextColor(dc, text.colour);
    RECT r = to_win_rect(text.rect);
    // Paths and file names are shown as they are: no "&" prefix processing.
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (text.centred) flags |= DT_CENTER;
    if (text.end_ellipsis) flags |= DT_END_ELLIPSIS;
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.text.c_str()), int(text.text.size()), &r, flags);
}

void draw_thumbnail(HDC dc, const Thumbnail& thumb, const RecdoneThumbPlace& place, const Rect& strip) {
    if (thumb.width == 0 || thumb.height == 0 ||
        thumb.pixels.size() != std::size_t(thumb.width) * thumb.height * 4)
        return;  // never hand GDI fewer bytes than the header promises
    BITMAPINFO info{};
    info.bmiHeader = {.biSize = sizeof(BITMAPINFOHEADER),
                      .biWidth = LONG(thumb.width),
                      .biHeight = -LONG(thumb.height),  // top-down rows
                      .biPlanes = 1,
                      .biBitCount = 32,
                      .biCompression = BI_RGB,
                      .biSizeImage = 0,
                      .biXPelsPerMeter = 0,
                      .biYPelsPerMeter = 0,
                      .biClrUsed = 0,
                      .biClrImportant = 0};
    SetStretchBltMode(dc, HALFTONE);
    StretchDIBits(dc, place.x, strip.top, place.dest, strip.height(), 0, 0, place.source_width, int(thumb.height),
                  thumb.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

// The background colour over a rectangle at constant alpha 165.
void shade(HDC dc, const Rect& rect, COLORREF colour) {
    OwnedDc source_dc(CreateCompatibleDC(dc));
    if (!source_dc) return;
    MemoryBitmap pixel(OwnedGdi<HBITMAP>(CreateCompatibleBitmap(dc, 1, 1)), source_dc.release());
    fill(pixel.dc(), {0, 0, 1, 1}, colour);
    BLENDFUNCTION blend{.BlendOp = AC_SRC_OVER, .BlendFlags = 0, .SourceConstantAlpha = 165, .AlphaFormat = 0};
    AlphaBlend(dc, rect.left, rect.top, rect.width(), rect.height(), pixel.dc(), 0, 0, 1, 1, blend);
}

void draw_button(HDC dc, const RecdoneState& state, const RecdoneButtonLook& button, std::int32_t corner) {
    OwnedGdi<HBRUSH> brush(CreateSolidBrush(button.fill));
    OwnedGdi<HPEN> pen(CreatePen(PS_SOLID, 1, button.pen));
    {
        SelectedObject selected_brush(dc, brush.get());
        SelectedObject selected_pen(dc, pen.get());
        RoundRect(dc, button.rect.left, button.rect.top, button.rect.right, button.rect.bottom, corner, corner);
    }
    draw_text(dc, state, button.label);
}

void paint(HWND window, const RecdoneState& state) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    const RecdoneModel& model = state.model;
    const std::int32_t w = model.client_width, h = model.client_height;
    OwnedDc memory_dc(CreateCompatibleDC(dc));
    if (memory_dc) {
        MemoryBitmap memory(OwnedGdi<HBITMAP>(CreateCompatibleBitmap(dc, w, h)), memory_dc.release());
        HDC m = memory.dc();
        const RecdonePaint plan = recdone_paint(model, state.palette);
        fill(m, {0, 0, w, h}, state.palette.background);
        SetBkMode(m, TRANSPARENT);
        for (const RecdoneText& text : plan.texts) draw_text(m, state, text);
        for (const RecdoneThumbPlace& place : plan.thumbnails)
            draw_thumbnail(m, model.thumbnails[place.index], place, model.strip);
        for (const Rect& r : plan.shades) shade(m, r, state.palette.background);
        for (const Rect& r : plan.handles) fill(m, r, state.palette.accent);
        if (plan.trim_label) draw_text(m, state, *plan.trim_label);
        if (plan.status) draw_text(m, state, *plan.status);
        for (const RecdoneButtonLook& button : plan.buttons) draw_button(m, state, button, plan.corner);
        BitBlt(dc, 0, 0, w, h, m, 0, 0, SRCCOPY);
    }
    EndPaint(window, &ps);
}

// Carries out a handler's effects. False when the window was destroyed (the state is
// gone).
bool apply(HWND window, RecdoneState& state, const RecdoneEffects& effects) {
    if (effects.destroy) {
        DestroyWindow(window);
        return false;
    }
    if (effects.capture) SetCapture(window);
    if (effects.release_capture) ReleaseCapture();
    if (effects.repaint == RecdoneRepaint::Whole) InvalidateRect(window, nullptr, FALSE);
    if (effects.repaint == RecdoneRepaint::Area) {
        RECT area = to_win_rect(effects.area);
        InvalidateRect(window, &area, FALSE);
    }
    if (effects.save_trim) {
        // "trimming…" shows before the trim blocks this thread.
        UpdateWindow(window);
        recdone_save_trim(state.model, state.services);
        InvalidateRect(window, nullptr, FALSE);
    }
    return true;
}

LRESULT CALLBACK recdone_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return DefWindowProcW(window, message, wparam, lparam);
    }
    auto* state = reinterpret_cast<RecdoneState*>(GetWindowLongPtrW(window, GWLP_USERDATA));

    switch (message) {
    case WM_GETMINMAXINFO:
        if (lparam != 0) {
            const float scale = float(system_dpi()) / 96.0f;
            auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
            info->ptMinTrackSize = {recdone_min_width(scale), recdone_min_height(scale)};
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;  // painting covers the whole client
    default:
        break;
    }
    if (state == nullptr) return DefWindowProcW(window, message, wparam, lparam);

    const std::int32_t x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
    switch (message) {
    case WM_SIZE:
        if (recdone_resized(state->model, LOWORD(lparam), HIWORD(lparam))) InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_PAINT:
        paint(window, *state);
        return 0;
    case WM_KEYDOWN:
        if (wparam == VK_ESCAPE) DestroyWindow(window);
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_MOUSEMOVE:
        apply(window, *state, recdone_mouse_moved(state->model, x, y));
        return 0;
    case WM_LBUTTONDOWN:
        apply(window, *state, recdone_pressed(state->model, x, y));
        return 0;
    case WM_LBUTTONUP:
        apply(window, *state, recdone_released(state->model, state->services, x, y));
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        if (state->owned_by_window) delete state;  // the fonts go with it
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

Status delete_file(const std::u16string& path) {
    if (DeleteFileW(to_wide(path).c_str())) return {};
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};  // already gone
    return fail(win32_error(code));
}

std::optional<std::uint64_t> file_size(const std::u16string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(to_wide(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

const RecdoneModel* recdone_window_model(WindowHandle window) {
    HWND hwnd = to_hwnd(window);
    wchar_t name[64] = {};
    if (GetClassNameW(hwnd, name, 64) == 0 || std::wstring_view(name) != recdone_class) return nullptr;
    const auto* state = reinterpret_cast<const RecdoneState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return state == nullptr ? nullptr : &state->model;
}

RecdoneServices recdone_file_services() {
    RecdoneServices s;
    s.file_size = file_size;
    s.open_file = [](const std::u16string& path) { open_file(path); };
    s.show_in_folder = [](const std::u16string& path) { show_in_folder(path); };
    s.copy_file = [](const std::u16string& path) { return copy_file_to_clipboard(path); };
    s.delete_file = delete_file;
    return s;
}

WindowHandle open_recdone_window_with(RecdoneServices services, const std::u16string& mp4_path,
                                      const std::optional<std::u16string>& gif_path,
                                      std::uint32_t frames_written, std::uint64_t seconds) {
    const float scale = float(system_dpi()) / 96.0f;
    auto state = std::make_unique<RecdoneState>();
    state->model = make_recdone_model(services, scale, mp4_path, gif_path, frames_written, seconds);
    state->services = std::move(services);
    state->palette = current_palette();
    state->button_font = make_font(recdone_scaled(scale, 14), FW_NORMAL);
    state->small_font = make_font(recdone_scaled(scale, 12), FW_NORMAL);
    state->heading_font = make_font(recdone_scaled(scale, 17), FW_SEMIBOLD);

    HINSTANCE module = GetModuleHandleW(nullptr);
    if (module == nullptr) return WindowHandle::none;
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    if (arrow == nullptr) return WindowHandle::none;

    WNDCLASSW window_class{
        .style = CS_HREDRAW | CS_VREDRAW,
        .lpfnWndProc = recdone_window_proc,
        .cbClsExtra = 0,
        .cbWndExtra = 0,
        .hInstance = module,
        .hIcon = app_icon(),
        .hCursor = arrow,
        .hbrBackground = nullptr,  // painting covers the client
        .lpszMenuName = nullptr,
        .lpszClassName = recdone_class,
    };
    RegisterClassW(&window_class);  // a class left from an earlier recording serves

    // Resizable with a maximise box and no minimise box.
    const DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX;
    RECT outer{0, 0, state->model.client_width, state->model.client_height};
    AdjustWindowRectEx(&outer, style, FALSE, WS_EX_APPWINDOW);  // on failure the client size stands

    RecdoneState* raw = state.get();
    HWND window = CreateWindowExW(WS_EX_APPWINDOW, recdone_class, L"Zandroval \u2014 recording", style, 160, 160,
                                  outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, module, raw);
    if (window == nullptr) return WindowHandle::none;  // the state is freed here
    state.release()->owned_by_window = true;
    apply_title_bar_theme(from_hwnd(window), raw->palette.background, raw->palette.is_light != 0);
    SetForegroundWindow(window);
    return from_hwnd(window);
}
