#pragma once
// The still-capture path below capture_window and capture_monitor (_win.cpp only).
#include <windows.h>

#include <optional>

#include "core/base/error.h"
#include "core/base/raster.h"
#include "core/capture/capture_hooks_win.h"
#include "platform/com_ptr.h"
#include "platform/winrt_capture.h"

// capture_window and capture_monitor on the given platform services: the GDI
// stand-in where activation shows the capture interfaces missing
// (is_capture_service_missing), the capture service otherwise.
Result<RasterImage> capture_window(HWND window, const CaptureHooks& hooks);
Result<RasterImage> capture_monitor(HMONITOR monitor, const CaptureHooks& hooks);

// One short session on the thread's device: the first frame within 3 s (else
// "no capture frame arrived within 3s"), a fresher one within 80 ms if it comes,
// read back as RGBA cropped to its content; prints the timing line. When a step
// finds the device removed or reset, or the capture fails otherwise and the device
// reports itself removed, the thread's device is dropped and the capture runs once
// more on a new one.
Result<RasterImage> capture_item_frame(wgc::IGraphicsCaptureItem* item, const CaptureHooks& hooks);
Result<RasterImage> capture_item_frame(wgc::IGraphicsCaptureItem* item);

// Polls the pool every 4 ms, milliseconds / 4 tries, and stops at a deadline of
// milliseconds from the start; failing calls count as empty tries.
std::optional<ComPtr<wgc::IDirect3D11CaptureFrame>> wait_for_frame(wgc::IDirect3D11CaptureFramePool* pool,
                                                                   int milliseconds, const WaitTiming& timing);
std::optional<ComPtr<wgc::IDirect3D11CaptureFrame>> wait_for_frame(wgc::IDirect3D11CaptureFramePool* pool,
                                                                   int milliseconds);

// The GDI stand-in where the capture service does not exist: the screen's pixels
// in the window's or the monitor's rectangle, alpha 255; prints the timing line.
Result<RasterImage> capture_window_from_screen(HWND window);
Result<RasterImage> capture_monitor_from_screen(HMONITOR monitor);
Result<RasterImage> capture_screen_rect(const RECT& rect);
