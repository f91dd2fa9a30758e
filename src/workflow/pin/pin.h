#pragma once
// Pins: a capture kept on screen in a borderless, always-on-top window framed by a
// 1-px line in the accent colour. Dragging anywhere moves it, the 10-px edge bands
// resize it (keeping its aspect), the wheel zooms it, Esc or a double-click closes
// it, and its context menu offers "Copy image", "Close" and "Close all pins".
//
// A pin returns nothing to its opener: it lives on whatever message loop runs on
// the thread that made it (the tray loop) until it is closed, and releases its own
// state when its window is destroyed. Main thread only.
#include <cstddef>

#include "core/base/error.h"
#include "core/base/handles.h"
#include "core/base/raster.h"
#include "workflow/pin/state.h"

// Opens a pin of the raw capture near the cursor on the monitor's work area. Fails
// when the module handle or the cursor cannot be had, when the capture is empty, or
// when the window cannot be created ("create pin window" over the system's error).
Status show_pin(const RasterImage& capture, MonitorHandle monitor);

// The state of an open pin window, for tests; null for any other window.
const PinState* pin_window_state(WindowHandle window);
// How many pin states exist (made and not yet released), for tests that check each
// one is released exactly once.
std::size_t live_pin_states();
