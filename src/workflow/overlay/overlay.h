#pragma once
// The capture overlay: freezes every monitor into one picture, covers them with a
// topmost window showing it dimmed, and lets the user pick a window, a region or a
// screen, for a still capture, a recording or a scrolling capture. It captures
// nothing further itself; the caller routes the result.
#include <optional>
#include <variant>

#include "core/base/error.h"
#include "core/base/handles.h"
#include "core/base/raster.h"
#include "workflow/overlay/opening_click.h"

// What was chosen. Regions are in virtual-screen pixels; the variant order is fixed.
struct OverlaySelection {
    // A click on an ordinary window: capture it live.
    struct Window {
        WindowHandle window = WindowHandle::none;
    };
    // A crop of the frozen canvas: a dragged region, "Screen", or a click on a
    // target without a live window. Areas no monitor covered are transparent black.
    struct Image {
        RasterImage image;
    };
    struct RecordWindow {
        WindowHandle window = WindowHandle::none;
    };
    struct RecordRegion {
        Rect rect;
        MonitorHandle monitor = MonitorHandle::none;
    };
    struct ScrollWindow {
        WindowHandle window = WindowHandle::none;
    };
    struct ScrollRegion {
        Rect rect;
        MonitorHandle monitor = MonitorHandle::none;
    };
    using Variant = std::variant<Window, Image, RecordWindow, RecordRegion, ScrollWindow, ScrollRegion>;

    Variant value;
};

struct OverlayResult {
    OverlaySelection selection;
    // The monitor nearest the cursor when the overlay window closed; the caller
    // places its next windows there.
    MonitorHandle monitor = MonitorHandle::none;
};

// Runs the overlay on the calling thread (which must own a message queue) in its
// own nested message loop; thread messages without a window (hotkeys) are dropped
// while it is open. Returns the choice, std::nullopt when cancelled (Esc, "✕", or
// the window destroyed from outside), or an error ("no monitors found", "freeze
// monitor: ...", a platform error). Windows only.
Result<std::optional<OverlayResult>> run_overlay();
// The same, opened by a click on the tray icon: a press that completes that
// click's double click is ignored, and its release with it.
Result<std::optional<OverlayResult>> run_overlay_after_click(std::optional<OpeningClick> click);
