/*
 * Supplies the window icon: the executable's icon resource when it loads, else an icon built from
 * the drawn pixels through a top-down 32-bit DIB section.
 */
#include "core/appicon/appicon_win.h"

#include <cstring>

#include "core/base/dib_win.h"

HICON draw_app_icon() {
    const auto pixels = draw_app_icon_pixels();
    const BITMAPINFO info = top_down_dib_info(LONG(app_icon_size), LONG(app_icon_size));
    HDC screen = GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The screen DC is needed only to create the section.
    ReleaseDC(nullptr, screen);
    if (colour == nullptr || bits == nullptr) {
        if (colour != nullptr) DeleteObject(colour);
        return nullptr;
    }
    // Copies all 4096 bytes; the section has the same top-down 32-bit layout, so the rows need no
    // flipping.
    std::memcpy(bits, pixels.data(), pixels.size());
    // The mask is unused for a 32-bit icon with alpha; it only has to exist.
    HBITMAP mask = CreateBitmap(int(app_icon_size), int(app_icon_size), 1, 1, nullptr);
    ICONINFO icon_info{.fIcon = TRUE, .xHotspot = 0, .yHotspot = 0, .hbmMask = mask, .hbmColor = colour};
    HICON icon = mask != nullptr ? CreateIconIndirect(&icon_info) : nullptr;
    // The icon holds its own copies of both bitmaps.
    if (mask != nullptr) DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

HICON app_icon() {
    if (HMODULE module = GetModuleHandleW(nullptr); module != nullptr) {
        // LR_DEFAULTSIZE loads the icon at the system's icon size; LR_SHARED leaves the handle to
        // the system.
        HANDLE icon = LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE);
        if (icon != nullptr && icon != INVALID_HANDLE_VALUE) return static_cast<HICON>(icon);
    }
    return draw_app_icon();
}
