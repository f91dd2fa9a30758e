#pragma once
// The scrolling capture of a window or a screen region: scrolls the target with
// synthetic wheel input and stitches its frames into one tall picture. Runs on the
// calling (main) thread and blocks it for the whole capture, pumping its messages
// at fixed points; Esc, pressed at any moment, ends it at the next step.
//
// Declared for portable callers; the definition is scroll_win.cpp, which runs the
// loop of host.h on the real pointer, keyboard, screen and pill.
#include "core/base/error.h"
#include "core/base/handles.h"
#include "core/base/raster.h"

// The stitched picture, or an error: "cancelled" (of kind Cancelled) for Esc before
// any step was accepted, "first frame" over the capture error, "target too short to
// scroll-capture", "scroll capture: the content moved too far to follow", or the
// pill's platform error.
Result<RasterImage> run_scroll_capture(const CaptureTarget& target);

// One frame of the target: the window's capture, or the region cut out of its
// monitor's shot.
Result<RasterImage> grab_scroll_frame(const CaptureTarget& target);
