// The overlay's GDI side: the shaded copies, the back buffer, and one paint.
#include <windows.h>

#include <cstring>

#include "core/base/dib_win.h"
#include "core/base/paint_win.h"
#include "core/base/winapi.h"
#include "workflow/overlay/paint.h"
#include "workflow/overlay/paint_win.h"
#include "workflow/overlay/shade.h"
#include "workflow/overlay/window_win.h"

namespace {

// Creates a 32-bit top-down DIB section and hands back its pixel pointer through bits. The caller
// writes the shaded pixels straight into that memory.
Result<OwnedGdi<HBITMAP>> create_top_down_dib(HDC screen, int width, int height, void** bits) {
    // Rows top-down, as the canvas has them.
    const BITMAPINFO info = top_down_dib_info(width, height);
    OwnedGdi<HBITMAP> bitmap(CreateDIBSection(screen, &info, DIB_RGB_COLORS, bits, nullptr, 0));
    // The error is read before the owner deletes a bitmap without bits.
    if (!bitmap || *bits == nullptr) return fail(last_win32_error().context("create shaded copy"));
    return bitmap;
}

Result<MemoryBitmap> select_into_memory_dc(HDC screen, OwnedGdi<HBITMAP> bitmap) {
    HDC dc = CreateCompatibleDC(screen);
    if (dc == nullptr) return fail(last_win32_error().context("create memory device context"));
    // The bitmap and the new DC travel together in the MemoryBitmap. If the DC cannot be created,
    // the error carries its own context.
    return MemoryBitmap(std::move(bitmap), dc);
}

void draw_toolbar(HDC dc, const OverlayState& state, const OverlayPaintPlan& plan) {
    const Palette& p = state.palette;
    // The panel is drawn before the buttons so their backgrounds and labels sit on top of it.
    round_rect(dc, state.model.toolbar_rect, 20, p.panel, p.border);
    SetBkMode(dc, TRANSPARENT);
    // Bounded by both counts, so plan.looks is never read past overlay_button_count.
    for (std::size_t i = 0; i < state.model.buttons.size() && i < overlay_button_count; ++i) {
        const OverlayButton& button = state.model.buttons[i];
        COLORREF colour = p.text_dim;
        if (plan.looks[i] == ButtonLook::Active) {
            // Only the active button gets a filled background. For a hovered or idle button, only
            // the label colour changes.
            round_rect(dc, button.rect, 12, p.control, p.control);
            colour = p.accent;
        } else if (plan.looks[i] == ButtonLook::Hovered) {
            colour = p.text;
        }
        draw_text_line(dc, state.font.get(), colour, button.rect, button.label, DT_CENTER);
    }
}

// The bright copy into a rectangle already clipped to the client area.
void show_bright(const OverlayState& state, HDC dc, const Rect& r) {
    BitBlt(dc, r.left, r.top, r.width(), r.height(), state.copies.bright.dc(), r.left, r.top, SRCCOPY);
}

void draw_frame(HDC dc, const Rect& rect, std::int32_t thickness, COLORREF colour) {
    for (const Rect& r : frame_rects(rect, thickness)) fill_rect(dc, r, colour);
}

void draw_plan(HDC dc, const OverlayState& state, const OverlayPaintPlan& plan) {
    const OverlayModel& m = state.model;
    // The dimmed copy covers the whole area first, which wipes out the previous paint's highlight,
    // frame and label.
    BitBlt(dc, 0, 0, m.width, m.height, state.copies.dim.dc(), 0, 0, SRCCOPY);
    if (plan.bright) show_bright(state, dc, *plan.bright);
    if (plan.frame) {
        // The drag frame is plain white. A hovered target's frame uses the palette accent.
        const COLORREF colour = plan.frame->colour == FrameColour::White ? RGB(255, 255, 255) : state.palette.accent;
        draw_frame(dc, plan.frame->rect, plan.frame->thickness, colour);
    }
    if (plan.label) {
        SelectedObject with_font(dc, state.font.get());
        // The label is drawn with an opaque panel-coloured background so it stays readable over
        // any part of the canvas.
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, state.palette.panel);
        SetTextColor(dc, state.palette.text);
        // Copied unit by unit from char16_t to wchar_t, which are both UTF-16 code units on
        // Windows.
        std::wstring text(plan.label->text.begin(), plan.label->text.end());
        TextOutW(dc, plan.label->at.x, plan.label->at.y, text.c_str(), int(text.size()));
    }
    // The toolbar is drawn last so it stays above any highlight or frame it overlaps.
    if (plan.toolbar) draw_toolbar(dc, state, plan);
}

}  // namespace

Result<ShadedCopies> create_shaded_copies(HDC screen, const RasterImage& canvas) {
    void* dim_bits = nullptr;
    void* bright_bits = nullptr;
    // Both copies have the canvas's size. If either section fails, the function returns with that
    // section's error.
    auto dim = create_top_down_dib(screen, int(canvas.width), int(canvas.height), &dim_bits);
    if (!dim) return fail(std::move(dim).error());
    auto bright = create_top_down_dib(screen, int(canvas.width), int(canvas.height), &bright_bits);
    if (!bright) return fail(std::move(bright).error());
    // 32-bit rows need no padding, so the DIB rows are as tight as the canvas rows.
    make_shaded_copies(canvas, static_cast<std::uint8_t*>(dim_bits), static_cast<std::uint8_t*>(bright_bits));
    // GdiFlush completes any batched GDI work on the sections around the direct writes into their
    // bits, before they are used through memory DCs.
    GdiFlush();
    auto dim_dc = select_into_memory_dc(screen, std::move(*dim));
    if (!dim_dc) return fail(std::move(dim_dc).error());
    auto bright_dc = select_into_memory_dc(screen, std::move(*bright));
    if (!bright_dc) return fail(std::move(bright_dc).error());
    return ShadedCopies{std::move(*dim_dc), std::move(*bright_dc)};
}

Result<MemoryBitmap> create_back_buffer(HDC screen, int width, int height) {
    // The bitmap is made compatible with the DC passed in, which on first paint is the window's
    // paint DC.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    if (bitmap == nullptr) return fail(last_win32_error().context("create back buffer"));
    return select_into_memory_dc(screen, OwnedGdi<HBITMAP>(bitmap));
}

// Everything goes into the back buffer first, then one blit to the window: no
// flicker, and WM_ERASEBKGND erases nothing.
void paint_overlay(HWND window, OverlayState& state) {
    const WindowPaint paint(window);
    HDC dc = paint.dc();
    if (dc == nullptr) return;
    // The back buffer is created on the first paint and then kept. If creation fails, it is tried
    // again on the next paint.
    if (!state.back_buffer) {
        if (auto buffer = create_back_buffer(dc, state.model.width, state.model.height))
            state.back_buffer = std::move(*buffer);
    }
    // Measures in the overlay font on the paint DC, the same font draw_plan uses for the label, so
    // the clamping matches what is drawn.
    const auto measure_label = [&](std::u16string_view text) {
        SelectedObject with_font(dc, state.font.get());
        const std::wstring wide(text.begin(), text.end());
        SIZE size{0, 0};
        GetTextExtentPoint32W(dc, wide.c_str(), int(wide.size()), &size);
        return TextExtent{size.cx, size.cy};
    };
    const OverlayPaintPlan plan = plan_overlay_paint(state.model, measure_label);
    if (state.back_buffer) {
        draw_plan(state.back_buffer->dc(), state, plan);
        // One blit of the finished frame from the back buffer to the window.
        BitBlt(dc, 0, 0, state.model.width, state.model.height, state.back_buffer->dc(), 0, 0, SRCCOPY);
    } else {
        // No memory for a back buffer: draw straight to the window rather than not at all.
        draw_plan(dc, state, plan);
    }
}
