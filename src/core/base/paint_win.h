#pragma once
// The small drawing steps the program's windows share (_win.cpp only): the UI font,
// one paint between BeginPaint and EndPaint, a back buffer copied with one BitBlt,
// and filled rectangles, rounded rectangles and single-line texts. Every GDI object
// made here is released through the owners of gdi_win.h before the call returns.
#include <windows.h>

#include <cstdint>
#include <string_view>

#include "core/base/gdi_win.h"
#include "core/base/handles.h"

// "Segoe UI" at a character height in pixels (passed to CreateFontW negated) and a
// weight (FW_NORMAL, 500, FW_SEMIBOLD...), with ClearType quality and every other
// attribute at its default. Null when the system refuses it.
OwnedGdi<HFONT> create_ui_font(std::int32_t pixel_height, int weight);

// One WM_PAINT: BeginPaint now, EndPaint at the end of the scope.
class WindowPaint {
public:
    explicit WindowPaint(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
    ~WindowPaint() {
        if (dc_ != nullptr) EndPaint(window_, &paint_);
    }
    WindowPaint(const WindowPaint&) = delete;
    WindowPaint& operator=(const WindowPaint&) = delete;
    // Null when BeginPaint failed.
    HDC dc() const { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// Draws into a memory DC holding a compatible bitmap of the given size, then copies
// it to the target at (0, 0) with one BitBlt: the window never shows a half-drawn
// frame. Draws nothing when no memory DC can be made.
template <class Draw>
void paint_buffered(HDC target, int width, int height, Draw&& draw) {
    OwnedDc memory_dc(CreateCompatibleDC(target));
    if (!memory_dc) return;
    MemoryBitmap buffer(OwnedGdi<HBITMAP>(CreateCompatibleBitmap(target, width, height)), memory_dc.release());
    draw(buffer.dc());
    BitBlt(target, 0, 0, width, height, buffer.dc(), 0, 0, SRCCOPY);
}

// FillRect with a solid brush of the colour.
void fill_rect(HDC dc, const Rect& rect, COLORREF colour);

// RoundRect with a corner ellipse of corner x corner, filled with one colour and
// outlined by a solid pen of another.
void round_rect(HDC dc, const Rect& rect, int corner, COLORREF fill, COLORREF outline, int pen_width = 1);

// DrawTextW of the whole text as one line centred vertically in the rectangle
// (DT_SINGLELINE | DT_VCENTER and the extra flags: DT_CENTER, DT_NOPREFIX...), in
// the font and colour. The DC's font is put back afterwards; the text colour stays.
void draw_text_line(HDC dc, HFONT font, COLORREF colour, const Rect& rect, std::wstring_view text, UINT extra_flags);
inline void draw_text_line(HDC dc, HFONT font, COLORREF colour, const Rect& rect, std::u16string_view text,
                           UINT extra_flags) {
    draw_text_line(dc, font, colour, rect,
                   std::wstring_view(reinterpret_cast<const wchar_t*>(text.data()), text.size()), extra_flags);
}
