#pragma once
// The one bitmap layout the program hands to GDI (_win.cpp only): 32 bits per pixel,
// rows top-down, no palette. In memory each pixel is B, G, R and a fourth byte that
// GDI's own drawing leaves undefined; callers that need alpha fill it themselves.
#include <windows.h>

inline BITMAPINFO top_down_dib_info(LONG width, LONG height) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{
        .biSize = sizeof(BITMAPINFOHEADER),
        .biWidth = width,
        .biHeight = -height,  // negative: rows top-down
        .biPlanes = 1,
        .biBitCount = 32,
        .biCompression = BI_RGB,
        .biSizeImage = 0,  // may be 0 for BI_RGB
        .biXPelsPerMeter = 0,
        .biYPelsPerMeter = 0,
        .biClrUsed = 0,
        .biClrImportant = 0,
    };
    return info;
}
