#pragma once
// The overlay's two shaded copies and its back buffer (_win.cpp only).
#include <windows.h>

#include "core/base/error.h"
#include "core/base/gdi_win.h"
#include "core/base/raster.h"

struct ShadedCopies {
    MemoryBitmap dim;
    MemoryBitmap bright;
};

// The dimmed and the bright copy of the canvas as 32-bit top-down DIB sections on
// the screen DC, each in its own memory DC, filled in one pass.
Result<ShadedCopies> create_shaded_copies(HDC screen, const RasterImage& canvas);

// A compatible bitmap of the given size in its own memory DC (the back buffer).
Result<MemoryBitmap> create_back_buffer(HDC screen, int width, int height);
