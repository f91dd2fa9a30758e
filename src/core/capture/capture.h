#pragma once
// Still capture of a live window or a whole monitor into one RasterImage.
//
// Declared here for portable callers, who reach them through the service records
// their Windows adapters fill in; the definitions live in capture_win.cpp. Each
// call runs one short capture session on the calling thread's Direct3D 11 device
// (created on first use, see d3d_device_win.h) and writes the line
// "timing: capture {w}x{h} in {duration}" to standard error. A device found
// removed or reset is replaced and the capture tried once more. Where the system
// lacks the screen-capture interfaces (the class is not registered, as under Wine
// and on Windows 8; no window and monitor items before Windows 10 1903; no
// runtime exports on Windows 7) the picture is read from the screen through GDI
// instead: it then shows whatever lies on top of the window, and parts off-screen
// come out black.
#include "core/base/error.h"
#include "core/base/handles.h"
#include "core/base/raster.h"

// The window's picture, cropped to the frame's content. Blocks up to about 3.1 s.
Result<RasterImage> capture_window(WindowHandle window);
// The whole monitor's picture. Blocks up to about 3.1 s.
Result<RasterImage> capture_monitor(MonitorHandle monitor);
// Whether still captures on this system come from the GDI stand-in, which reads
// the screen: a window to capture must then lie on top of everything.
bool capture_reads_screen();
