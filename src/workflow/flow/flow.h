#pragma once
// The still-capture road from a hotkey to a finished capture. Both entry points run
// on the main thread and return only when the whole interaction is over (overlay,
// picker, editor or recording, each with its own nested message loop).
//
// Declared for portable callers; the definitions that use the real platform live in
// flow_win.cpp. The decisions themselves are made over a ports record (ports.h)
// so that tests drive them with fakes.
#include <cstddef>
#include <optional>
#include <variant>

#include "core/base/error.h"
#include "core/base/handles.h"
#include "core/base/raster.h"
#include "workflow/overlay/opening_click.h"

// The input of the after-capture flow, moved into it.
struct CaptureSource {
    // Capture this window now.
    struct Window {
        WindowHandle window = WindowHandle::none;
    };
    // Pixels already captured: a crop of the frozen overlay canvas, or a stitched
    // scrolling capture.
    struct Image {
        RasterImage image;
    };
    std::variant<Window, Image> value;
};

// Runs the capture overlay and routes what the user chose: a window or an image to
// run_capture_flow, a record selection to a screen recording, a scroll selection to
// a scrolling capture whose image then goes to run_capture_flow. A cancelled overlay
// is success ("cancelled" on standard error).
Status snip_with_overlay();
// The same for an overlay opened by a click on the tray icon: the second press of
// a double click there picks nothing.
Status snip_after_icon_click(const OpeningClick& click);

// Captures the source, shows the matte picker on the monitor and acts on the
// choice. With a pick (zero-based style index) the capture is saved and copied in
// that style at once, without worker, previews or picker; a pick beyond the styles
// fails with "--pick must be 1..=7".
Status run_capture_flow(CaptureSource source, MonitorHandle monitor, std::optional<std::size_t> pick);
