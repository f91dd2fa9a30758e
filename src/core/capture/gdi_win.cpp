// The GDI stand-in for systems without the screen-capture service: a copy of the
// screen's pixels. Windows lying on top are captured with it and parts off-screen
// come out black; PrintWindow is not used because Wine answers it with black.
#include <algorithm>
#include <chrono>
#include <vector>

#include "core/base/diag.h"
#include "core/base/dib_win.h"
#include "core/base/duration.h"
#include "core/base/gdi_win.h"
#include "core/base/winapi.h"
#include "core/capture/capture_win.h"
#include "core/capture/frame.h"

Result<RasterImage> capture_screen_rect(const RECT& rect) {
    const auto start = std::chrono::steady_clock::now();
    // At least one pixel each way, as the capture engine's crop has it.
    const LONG width = std::max<LONG>(rect.right - rect.left, 1);
    const LONG height = std::max<LONG>(rect.bottom - rect.top, 1);

    WindowDc screen(nullptr);
    if (screen.get() == nullptr) return fail(make_error("GetDC failed"));
    OwnedDc memory(CreateCompatibleDC(screen.get()));
    if (!memory) return fail(last_win32_error());
    const BITMAPINFO info = top_down_dib_info(width, height);
    void* bits = nullptr;
    OwnedGdi<HBITMAP> bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || bits == nullptr) return fail(last_win32_error());
    HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
    // CAPTUREBLT: include layered windows, as the screen shows them.
    BOOL copied = BitBlt(memory.get(), 0, 0, width, height, screen.get(), rect.left, rect.top, SRCCOPY | CAPTUREBLT);
    DWORD blit_error = GetLastError();
    GdiFlush();
    SelectObject(memory.get(), previous);
    if (!copied) return fail(win32_error(blit_error));

    // 32-bit DIB rows are width * 4 bytes, blue-green-red-unused; the unused byte
    // carries no alpha, so every pixel is made opaque.
    std::vector<std::uint8_t> pixels = copy_frame_rows(static_cast<const std::uint8_t*>(bits), std::size_t(width) * 4,
                                                       std::uint32_t(width), std::uint32_t(height));
    swap_blue_red(pixels);
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    Result<RasterImage> image = raster_from_pixels(std::uint32_t(width), std::uint32_t(height), std::move(pixels));
    if (!image) return image;
    eprintln("timing: capture {}x{} in {}", image->width, image->height,
             format_duration(std::chrono::steady_clock::now() - start));
    return image;
}

Result<RasterImage> capture_window_from_screen(HWND window) {
    RECT rect{};
    if (!GetWindowRect(window, &rect)) return fail(last_win32_error());
    return capture_screen_rect(rect);
}

Result<RasterImage> capture_monitor_from_screen(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof(MONITORINFO);
    if (!GetMonitorInfoW(monitor, &info)) return fail(make_error("GetMonitorInfoW failed"));
    return capture_screen_rect(info.rcMonitor);
}
