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
#include "core/base/dib_win.h"
#include "core/base/dpi_win.h"
#include "core/base/paint_win.h"
#include "core/base/winapi_handles.h"
#include "core/base/window_frame_win.h"
#include "core/base/window_win.h"
#include "core/output/clipboard.h"
#include "core/output/shell_actions.h"
#include "core/theme/theme.h"
#include "recording/recdone/placement.h"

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
};

HFONT font_of(const RecdoneState& state, RecdoneFont font) {
    switch (font) {
    case RecdoneFont::Button: return state.button_font.get();
    case RecdoneFont::Heading: return state.heading_font.get();
    case RecdoneFont::Small: break;
    }
    return state.small_font.get();
}

void draw_text(HDC dc, const RecdoneState& state, const RecdoneText& text) {
    // Paths and file names are shown as they are: no "&" prefix processing.
    UINT flags = DT_NOPREFIX;
    if (text.centred) flags |= DT_CENTER;
    if (text.end_ellipsis) flags |= DT_END_ELLIPSIS;
    draw_text_line(dc, font_of(state, text.font), text.colour, text.rect, text.text, flags);
}

void draw_thumbnail(HDC dc, const Thumbnail& thumb, const RecdoneThumbPlace& place, const Rect& strip) {
    if (thumb.width == 0 || thumb.height == 0 || thumb.pixels.size() != std::size_t(thumb.width) * thumb.height * 4)
        return;  // never hand GDI fewer bytes than the header promises
    const BITMAPINFO info = top_down_dib_info(LONG(thumb.width), LONG(thumb.height));
    SetStretchBltMode(dc, HALFTONE);
    StretchDIBits(dc, place.x, strip.top, place.dest, strip.height(), 0, 0, place.source_width, int(thumb.height),
                  thumb.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

// The background colour over a rectangle at constant alpha 165.
void shade(HDC dc, const Rect& rect, COLORREF colour) {
    OwnedDc source_dc(CreateCompatibleDC(dc));
    if (!source_dc) return;
    MemoryBitmap pixel(OwnedGdi<HBITMAP>(CreateCompatibleBitmap(dc, 1, 1)), source_dc.release());
    fill_rect(pixel.dc(), {0, 0, 1, 1}, colour);
    BLENDFUNCTION blend{.BlendOp = AC_SRC_OVER, .BlendFlags = 0, .SourceConstantAlpha = 165, .AlphaFormat = 0};
    // From the system folder's msimg32; without it the rectangle stays unshaded.
    using AlphaBlendFn = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
    static const auto alpha_blend = system_function<AlphaBlendFn>(L"msimg32.dll", "AlphaBlend");
    if (alpha_blend == nullptr) return;
    alpha_blend(dc, rect.left, rect.top, rect.width(), rect.height(), pixel.dc(), 0, 0, 1, 1, blend);
}

void draw_window(HDC m, const RecdoneState& state) {
    const RecdoneModel& model = state.model;
    const RecdonePaint plan = recdone_paint(model, state.palette);
    fill_rect(m, {0, 0, model.client_width, model.client_height}, state.palette.background);
    SetBkMode(m, TRANSPARENT);
    for (const RecdoneText& text : plan.texts) draw_text(m, state, text);
    for (const RecdoneThumbPlace& place : plan.thumbnails)
        draw_thumbnail(m, model.thumbnails[place.index], place, model.strip);
    for (const Rect& r : plan.shades) shade(m, r, state.palette.background);
    for (const Rect& r : plan.handles) fill_rect(m, r, state.palette.accent);
    if (plan.trim_label) draw_text(m, state, *plan.trim_label);
    if (plan.status) draw_text(m, state, *plan.status);
    for (const RecdoneButtonLook& button : plan.buttons) {
        round_rect(m, button.rect, plan.corner, button.fill, button.pen);
        draw_text(m, state, button.label);
    }
}

void paint(HWND window, const RecdoneState& state) {
    const WindowPaint paint(window);
    paint_buffered(paint.dc(), state.model.client_width, state.model.client_height,
                   [&](HDC m) { draw_window(m, state); });
}

// Carries out a handler's effects. False when the window was destroyed (the state is
// gone).
bool carry_out(HWND window, RecdoneState& state, const RecdoneEffects& effects) {
    if (!carry_out_common(window, {.repaint = effects.repaint == RecdoneRepaint::Whole,
                                   .close = effects.close,
                                   .capture_mouse = effects.capture_mouse,
                                   .release_mouse = effects.release_mouse}))
        return false;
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
    if (message == WM_NCCREATE) return attach_window_state(window, wparam, lparam);
    auto* state = window_state<RecdoneState>(window);

    switch (message) {
    case WM_GETMINMAXINFO:
        // An outer size: the minimum client with the frame the window has, within the
        // work area of the monitor it is on.
        if (lparam != 0) {
            const float scale = float(system_dpi()) / 96.0f;
            const Rect work = monitor_work_area(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)).value_or(Rect{});
            const WindowSize least = recdone_min_track_size(scale, window_frame(window), work);
            reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = {least.width, least.height};
        }
        return 0;
    case WM_ERASEBKGND: return 1;  // painting covers the whole client
    default: break;
    }
    if (state == nullptr) return DefWindowProcW(window, message, wparam, lparam);

    const std::int32_t x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
    switch (message) {
    case WM_SIZE:
        if (recdone_resized(state->model, LOWORD(lparam), HIWORD(lparam))) InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_PAINT: paint(window, *state); return 0;
    case WM_KEYDOWN: carry_out(window, *state, recdone_key(std::uint32_t(wparam))); return 0;
    case WM_CLOSE: DestroyWindow(window); return 0;
    // On a monitor of another DPI the client keeps its size.
    case wm_getdpiscaledsize:
        return answer_dpi_scaled_size(window, wparam, lparam, {state->model.client_width, state->model.client_height});
    case WM_DPICHANGED:
        return keep_client_at_dpi_change(window, lparam, {state->model.client_width, state->model.client_height});
    case WM_MOUSEMOVE: carry_out(window, *state, recdone_moved(state->model, x, y)); return 0;
    case WM_LBUTTONDOWN: carry_out(window, *state, recdone_pressed(state->model, x, y)); return 0;
    case WM_LBUTTONUP: carry_out(window, *state, recdone_released(state->model, state->services, x, y)); return 0;
    case WM_CAPTURECHANGED:
        // lParam is the window taking the mouse; our own SetCapture names this one.
        if (reinterpret_cast<HWND>(lparam) != window) carry_out(window, *state, recdone_capture_lost(state->model));
        return 0;
    case WM_NCDESTROY:
        take_window_state<RecdoneState>(window).reset();  // the fonts go with it
        return 0;
    default: return DefWindowProcW(window, message, wparam, lparam);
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

// The work area of the monitor the recording was made on; the primary monitor's when
// that one is gone (unplugged since), or none when even that cannot be read.
Rect recording_work_area(MonitorHandle monitor) {
    if (Result<Rect> work = monitor_work_area(to_hmonitor(monitor))) return *work;
    return monitor_work_area(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY)).value_or(Rect{});
}

}  // namespace

const RecdoneModel* recdone_window_model(WindowHandle window) {
    HWND hwnd = to_hwnd(window);
    wchar_t name[64] = {};
    if (GetClassNameW(hwnd, name, 64) == 0 || std::wstring_view(name) != recdone_class) return nullptr;
    const auto* state = window_state<const RecdoneState>(hwnd);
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
                                      const std::optional<std::u16string>& gif_path, std::uint32_t frames_written,
                                      std::uint64_t seconds, MonitorHandle monitor) {
    const float scale = float(system_dpi()) / 96.0f;
    auto state = std::make_unique<RecdoneState>();
    state->model = make_recdone_model(services, scale, mp4_path, gif_path, frames_written, seconds);
    state->services = std::move(services);
    state->palette = current_palette();
    state->button_font = create_ui_font(recdone_scaled(scale, 14), FW_NORMAL);
    state->small_font = create_ui_font(recdone_scaled(scale, 12), FW_NORMAL);
    state->heading_font = create_ui_font(recdone_scaled(scale, 17), FW_SEMIBOLD);

    HINSTANCE module = GetModuleHandleW(nullptr);
    if (module == nullptr) return WindowHandle::none;
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    if (arrow == nullptr) return WindowHandle::none;

    register_window_class(module, {.name = recdone_class,
                                   .procedure = recdone_window_proc,
                                   .style = CS_HREDRAW | CS_VREDRAW,
                                   .cursor = arrow,
                                   .icon = app_icon()});

    // Resizable with a maximise box and no minimise box. Made hidden on the monitor
    // the recording was made on, by the frame the system DPI gives; then placed by the
    // frame it has there and shown.
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX;
    const Rect work = recording_work_area(monitor);
    auto place = [&](FrameSize frame) { return recdone_window_rect(scale, frame, work); };
    const Rect first = place(expected_frame(style, WS_EX_APPWINDOW));

    const Palette palette = state->palette;
    // The window releases the state at its WM_NCDESTROY, also when the creation fails
    // after WM_NCCREATE.
    HWND window = create_window_owning(module,
                                       {.ex_style = WS_EX_APPWINDOW,
                                        .class_name = recdone_class,
                                        .title = L"Zandroval \u2014 recording",
                                        .style = style,
                                        .x = first.left,
                                        .y = first.top,
                                        .width = first.width(),
                                        .height = first.height()},
                                       std::move(state));
    if (window == nullptr) return WindowHandle::none;
    show_sized_window(window, place);
    apply_title_bar_theme(from_hwnd(window), palette.background, palette.is_light != 0);
    SetForegroundWindow(window);
    return from_hwnd(window);
}
