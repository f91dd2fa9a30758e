// The text mask through GDI: white text drawn on a black 32-bit DIB section, the
// red channel read back as coverage.
#include <windows.h>

#include <climits>

#include "core/annotate/text_mask_win.h"
#include "core/base/dib_win.h"
#include "core/base/gdi_win.h"
#include "core/base/winapi.h"

namespace {

// "&" is text the user typed, never a mnemonic prefix.
constexpr UINT measure_format = DT_CALCRECT | DT_NOPREFIX;
constexpr UINT draw_format = DT_LEFT | DT_TOP | DT_NOPREFIX;

}  // namespace

std::optional<TextBitmap> render_text_bitmap(std::string_view text, std::int32_t pixel_height) {
    OwnedDc dc(CreateCompatibleDC(nullptr));
    if (!dc) return std::nullopt;
    // A negative height asks for the character height rather than the cell height.
    // ANTIALIASED_QUALITY: a grey coverage mask, no ClearType colour fringes.
    OwnedGdi<HFONT> font(CreateFontW(-pixel_height, 0, 0, 0, 600, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                     DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI"));
    if (!font) return std::nullopt;
    SelectedObject font_selection(dc.get(), font.get());

    std::wstring wide = wide_from_utf8(text);
    const int length = wide.size() > std::size_t(INT_MAX) ? INT_MAX : int(wide.size());
    RECT measured{0, 0, 0, 0};
    DrawTextW(dc.get(), wide.data(), length, &measured, measure_format);
    const MaskSize size = text_mask_size(measured.right - measured.left, measured.bottom - measured.top);

    const BITMAPINFO info = top_down_dib_info(size.width, size.height);
    void* bits = nullptr;
    OwnedGdi<HBITMAP> bitmap(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || bits == nullptr) return std::nullopt;
    {
        SelectedObject bitmap_selection(dc.get(), bitmap.get());
        SetBkMode(dc.get(), TRANSPARENT);
        SetTextColor(dc.get(), RGB(255, 255, 255));
        RECT target{2, 1, size.width, size.height};
        DrawTextW(dc.get(), wide.data(), length, &target, draw_format);
        GdiFlush();
    }
    const std::size_t bytes = std::size_t(size.width) * std::size_t(size.height) * 4;
    const auto* first = static_cast<const std::uint8_t*>(bits);
    return TextBitmap{size, std::vector<std::uint8_t>(first, first + bytes)};
}

std::optional<TextMask> render_text_mask(std::string_view text, std::int32_t pixel_height) {
    std::optional<TextBitmap> bitmap = render_text_bitmap(text, pixel_height);
    if (!bitmap) return std::nullopt;
    return mask_from_bgrx(bitmap->size, bitmap->bgrx);
}
