// The tweak editor's window procedure: decodes each message, calls the portable
// handler and carries out the effects it returns; painting draws tweak_paint's plan
// into a memory bitmap and copies it to the window in one BitBlt.
#include "workflow/tweak/window_win.h"

#include <windowsx.h>

#include "core/base/dib_win.h"
#include "core/base/dpi_win.h"
#include "core/base/paint_win.h"
#include "core/base/winapi_handles.h"
#include "core/base/window_frame_win.h"
#include "core/base/window_win.h"
#include "core/theme/theme.h"
#include "workflow/tweak/controller.h"
#include "workflow/tweak/editor.h"
#include "workflow/tweak/layout.h"
#include "workflow/tweak/paint.h"

namespace {

// FontHandle holds the HFONT's pointer value as an integer; casting it back turns FontHandle::none
// into a null HFONT.
HFONT hfont(FontHandle handle) { return reinterpret_cast<HFONT>(static_cast<std::uintptr_t>(handle)); }

HFONT font_of(const TweakState& state, TweakFont font) {
    return hfont(font == TweakFont::Label ? state.label_font : state.small_font);
}

void draw_text(HDC dc, const TweakState& state, const TweakText& text) {
    const UINT flags = (text.centred ? DT_CENTER : 0) | (text.end_ellipsis ? DT_END_ELLIPSIS : 0);
    draw_text_line(dc, font_of(state, text.font), text.colour, text.rect, text.text, flags);
}

void draw_preview(HDC dc, const TweakState& state, const Rect& picture) {
    // The buffer must hold exactly width x height x 4 bytes (300 x 200 needs 240,000). Any other
    // size, including nothing rendered yet, draws nothing.
    const std::size_t bytes = std::size_t(state.rendered_width) * state.rendered_height * 4;
    if (state.preview_pixels.size() != bytes || bytes == 0) return;  // nothing rendered yet
    const BITMAPINFO info = top_down_dib_info(LONG(state.rendered_width), LONG(state.rendered_height));
    // The rendered pixels are read as a top-down 32-bit DIB and stretched to the picture
    // rectangle; HALFTONE averages source pixels when shrinking.
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);  // HALFTONE wants the origin set afterwards
    StretchDIBits(dc, picture.left, picture.top, picture.width(), picture.height(), 0, 0, int(state.rendered_width),
                  int(state.rendered_height), state.preview_pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

void draw_marks(HDC dc, const TweakPaint& plan) {
    // The null brush keeps outlines hollow. In each pass, selected is declared after pen and so is
    // destroyed first, which puts the DC's previous pen back before the new pen is deleted.
    SelectedObject no_fill(dc, GetStockObject(NULL_BRUSH));
    for (const TweakOutline& o : plan.outlines) {
        OwnedGdi<HPEN> pen(CreatePen(o.dotted ? PS_DOT : PS_SOLID, 1, o.colour));
        SelectedObject selected(dc, pen.get());
        Rectangle(dc, o.rect.left, o.rect.top, o.rect.right, o.rect.bottom);
    }
    // Every handle shares one brush and one pen, made once after the outlines.
    OwnedGdi<HBRUSH> brush(CreateSolidBrush(plan.handle_fill));
    OwnedGdi<HPEN> pen(CreatePen(PS_SOLID, 1, plan.handle_pen));
    SelectedObject selected_brush(dc, brush.get());
    SelectedObject selected_pen(dc, pen.get());
    for (const Rect& h : plan.handles) Rectangle(dc, h.left, h.top, h.right, h.bottom);
}

void draw_editor(HDC m, const TweakState& state) {
    // The plan is computed once per paint, and drawing follows its layers: background, preview,
    // outlines and handles, hint and titles, controls, then the slider on top.
    const TweakPaint plan = tweak_paint(state);
    fill_rect(m, {0, 0, state.client_width, state.client_height}, plan.background);
    // TRANSPARENT stops text from painting a background box over the controls behind it.
    SetBkMode(m, TRANSPARENT);
    draw_preview(m, state, plan.picture);
    draw_marks(m, plan);
    draw_text(m, state, plan.hint);
    for (const TweakText& title : plan.titles) draw_text(m, state, title);
    for (const TweakControlLook& c : plan.controls) {
        round_rect(m, c.rect, c.corner, c.fill, c.pen, c.pen_width);
        if (c.label) draw_text(m, state, *c.label);
    }
    if (plan.slider) {
        fill_rect(m, plan.slider->track, plan.slider->track_colour);
        fill_rect(m, plan.slider->filled, plan.slider->accent);
        round_rect(m, plan.slider->knob, 14, plan.slider->accent, plan.slider->accent);
    }
}

void paint(HWND window, const TweakState& state) {
    const WindowPaint paint(window);
    const std::int32_t w = state.client_width, h = state.client_height;
    // A client of zero or negative size skips drawing. Otherwise everything goes into a memory DC
    // of the client's size and is copied once; WM_ERASEBKGND returning 1 leaves the background to
    // this paint.
    if (w > 0 && h > 0) paint_buffered(paint.dc(), w, h, [&](HDC m) { draw_editor(m, state); });
}

// Carries out a handler's effects; false when the window is gone (and the editor's
// window procedure must not touch it again). A handler's effects hold no error: it
// has shown it.
bool carry_out(HWND window, const TweakEffects& effects) {
    // Copies the editor's effects, field by field, into the shared carry_out_common request.
    return carry_out_common(window, {.repaint = effects.repaint,
                                     .close = effects.close,
                                     .capture_mouse = effects.capture_mouse,
                                     .release_mouse = effects.release_mouse,
                                     .foreground = effects.foreground});
}

// TweakCursor::Arrow and any unlisted value fall through to IDC_ARROW.
const wchar_t* cursor_id(TweakCursor cursor) {
    switch (cursor) {
    case TweakCursor::Cross: return IDC_CROSS;
    case TweakCursor::SizeAll: return IDC_SIZEALL;
    case TweakCursor::SizeNwse: return IDC_SIZENWSE;
    case TweakCursor::SizeNesw: return IDC_SIZENESW;
    case TweakCursor::Arrow: break;
    }
    return IDC_ARROW;
}

// GET_X_LPARAM and GET_Y_LPARAM keep the sign, so a captured drag left of or above the client
// yields negative coordinates.
ClientPoint point_of(LPARAM lparam) { return {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}; }

}  // namespace

void make_tweak_fonts(TweakState& state) {
    // The old fonts are deleted first so that remaking them at a new scale leaves no handles
    // behind. Sizes come from panel_scale: 14 units at 1.5 give 21 pixels.
    delete_tweak_fonts(state);
    const float p = state.panel_scale;
    // release takes the font out of OwnedGdi, so from here the state owns it, and
    // delete_tweak_fonts frees it.
    auto handle = [](OwnedGdi<HFONT> font) {
        return static_cast<FontHandle>(reinterpret_cast<std::uintptr_t>(font.release()));
    };
    state.label_font = handle(create_ui_font(tweak_scaled(p, 14), FW_NORMAL));
    state.small_font = handle(create_ui_font(tweak_scaled(p, 12), FW_NORMAL));
    // Recording the scale lets WM_SIZE tell whether the layout's panel_scale has moved away from
    // the fonts'.
    state.font_scale = p;
}

void delete_tweak_fonts(TweakState& state) {
    for (FontHandle* font : {&state.label_font, &state.small_font}) {
        // Each handle is reset to none after deletion, so a second call deletes nothing twice.
        if (*font != FontHandle::none) DeleteObject(hfont(*font));
        *font = FontHandle::none;
    }
}

LRESULT CALLBACK tweak_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // attach_window_state stores the editor passed at creation, and the editor learns its window
    // here. WM_GETMINMAXINFO can arrive before this message, which is why that case checks for a
    // missing state.
    if (message == WM_NCCREATE) {
        const LRESULT created = attach_window_state(window, wparam, lparam);
        if (TweakEditor* editor = window_state<TweakEditor>(window)) editor->window = from_hwnd(window);
        return created;
    }
    switch (message) {
    case WM_GETMINMAXINFO:
        // As high as the panel needs with the frame the window has, within the work
        // area of its monitor. Before the state is attached the defaults stand.
        if (const auto* e = window_state<TweakEditor>(window); e != nullptr && lparam != 0) {
            // With no work area found, an empty Rect gives a work height of 0 to
            // tweak_min_track_size.
            const Rect work = monitor_work_area(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)).value_or(Rect{});
            const TweakClientSize least =
                tweak_min_track_size(ui_scale_from_dpi(system_dpi()), e->state.matte_styles.size(),
                                     window_frame(window).height, work.height());
            reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = {least.width, least.height};
        }
        return 0;
    case WM_ERASEBKGND: return 1;  // painting covers the whole client
    // Posting the quit message ends the thread's message loop once the window is destroyed.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
    }
    TweakEditor* editor = window_state<TweakEditor>(window);
    // Messages that reach here before the editor is attached get default handling.
    if (editor == nullptr) return DefWindowProcW(window, message, wparam, lparam);

    switch (message) {
    case WM_PAINT: paint(window, editor->state); return 0;
    case WM_CLOSE: carry_out(window, tweak_close_requested(*editor)); return 0;
    case WM_SIZE: {
        const TweakEffects effects = tweak_resized(*editor, LOWORD(lparam), HIWORD(lparam));
        // The fonts are remade only when the new layout's panel_scale differs from the scale they
        // were made at. This happens before carry_out, so the repaint it may trigger uses the new
        // fonts.
        if (editor->state.panel_scale != editor->state.font_scale) make_tweak_fonts(editor->state);
        carry_out(window, effects);
        return 0;
    }
    // On a monitor of another DPI the client keeps its size.
    case wm_getdpiscaledsize:
        // Both DPI messages keep the client at its current client_width x client_height.
        return answer_dpi_scaled_size(window, wparam, lparam,
                                      {editor->state.client_width, editor->state.client_height});
    case WM_DPICHANGED:
        return keep_client_at_dpi_change(window, lparam, {editor->state.client_width, editor->state.client_height});
    case WM_LBUTTONDOWN: carry_out(window, tweak_pressed(*editor, point_of(lparam))); return 0;
    case WM_MOUSEMOVE: carry_out(window, tweak_moved(*editor, point_of(lparam))); return 0;
    case WM_LBUTTONUP: carry_out(window, tweak_released(*editor, point_of(lparam))); return 0;
    case WM_CAPTURECHANGED:
        // lParam is the window taking the mouse; our own SetCapture names this one.
        if (reinterpret_cast<HWND>(lparam) != window) carry_out(window, tweak_capture_lost(*editor));
        return 0;
    case WM_LBUTTONDBLCLK: carry_out(window, tweak_double_clicked(*editor, point_of(lparam))); return 0;
    case WM_KEYDOWN:
        // A negative GetKeyState means the key's high bit is set: it was down when this message
        // was queued.
        carry_out(window, tweak_key(*editor, std::uint32_t(wparam),
                                    {.ctrl = GetKeyState(VK_CONTROL) < 0, .alt = GetKeyState(VK_MENU) < 0}));
        return 0;
    // WM_CHAR carries one UTF-16 unit, so a character outside the Basic Multilingual Plane arrives
    // as two messages that type_unit pairs up.
    case WM_CHAR: carry_out(window, tweak_char(*editor, char16_t(wparam))); return 0;
    case WM_TIMER: carry_out(window, tweak_caret_timer(*editor)); return 0;
    case WM_SETCURSOR: {
        // Outside the client area (frame, title bar), the default handling supplies the sizing and
        // arrow cursors.
        if (LOWORD(lparam) != HTCLIENT) return DefWindowProcW(window, message, wparam, lparam);
        POINT p{};
        // WM_SETCURSOR carries no position, so the cursor is read in screen coordinates and
        // converted to client ones.
        GetCursorPos(&p);
        ScreenToClient(window, &p);
        if (HCURSOR cursor = LoadCursorW(nullptr, cursor_id(tweak_cursor(editor->state, {p.x, p.y}))))
            SetCursor(cursor);
        return TRUE;
    }
    case WM_SETTINGCHANGE:
        // On a settings change the palette is read again, the title bar follows its light or dark
        // background, and the whole window is invalidated to repaint in the new colours.
        editor->state.palette = current_palette();
        apply_title_bar_theme(from_hwnd(window), editor->state.palette.background, editor->state.palette.is_light != 0);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    // tweak_wm_reshoot is the editor's own message; its effects are carried out like any
    // handler's.
    case tweak_wm_reshoot: carry_out(window, tweak_reshoot(*editor)); return 0;
    default: return DefWindowProcW(window, message, wparam, lparam);
    }
}
