/*
 * Wraps the shared GDI drawing steps around scoped owners: brushes and pens are made per call and
 * freed when the call returns, and selections into the DC are undone in reverse order of their
 * declaration.
 */
#include "core/base/paint_win.h"

#include "core/base/winapi_handles.h"

OwnedGdi<HFONT> create_ui_font(std::int32_t pixel_height, int weight) {
    // A negative height asks for the character height, not the cell height.
    return OwnedGdi<HFONT>(CreateFontW(-pixel_height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH,
                                       L"Segoe UI"));
}

void fill_rect(HDC dc, const Rect& rect, COLORREF colour) {
    OwnedGdi<HBRUSH> brush(CreateSolidBrush(colour));
    const RECT r = to_win_rect(rect);
    FillRect(dc, &r, brush.get());
}

void round_rect(HDC dc, const Rect& rect, int corner, COLORREF fill, COLORREF outline, int pen_width) {
    OwnedGdi<HBRUSH> brush(CreateSolidBrush(fill));
    OwnedGdi<HPEN> pen(CreatePen(PS_SOLID, pen_width, outline));
    SelectedObject with_brush(dc, brush.get());
    SelectedObject with_pen(dc, pen.get());
    // The pen is deselected before the brush, and both before their owners free them, because
    // locals are destroyed in reverse order of declaration.
    RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, corner, corner);
}

void draw_text_line(HDC dc, HFONT font, COLORREF colour, const Rect& rect, std::wstring_view text, UINT extra_flags) {
    SelectedObject with_font(dc, font);
    SetTextColor(dc, colour);
    RECT r = to_win_rect(rect);
    // DrawTextW is given the length, so the text needs no terminating null.
    DrawTextW(dc, text.data(), int(text.size()), &r, DT_SINGLELINE | DT_VCENTER | extra_flags);
}
