/*
 * Runs a parsed "--once" in one of three modes. The overlay snip takes precedence over the tweak
 * editor on a window capture, and the capture flow on the target window is the default. pick
 * reaches only the capture flow.
 */
#include "core/base/winapi.h"

#include "core/base/winapi_handles.h"
#include "core/capture/capture.h"
#include "core/styles/styles.h"
#include "core/window/window.h"
#include "shell/main/capture_commands.h"
#include "shell/main/once.h"
#include "workflow/flow/flow.h"
#include "workflow/tweak/editor.h"

Status once_command(const OnceOptions& options) {
    if (options.overlay) return snip_with_overlay();

    // A target on no monitor falls back to the primary one.
    MonitorHandle monitor = from_hmonitor(MonitorFromWindow(to_hwnd(options.target), MONITOR_DEFAULTTOPRIMARY));
    if (options.tweak) {
        Result<RasterImage> capture = with_context(capture_window(options.target), "capture failed");
        if (!capture) return fail(std::move(capture).error());
        // The styles are built from this capture before the capture is moved into the editor.
        std::vector<MatteStyle> styles = build_matte_styles(*capture);
        // A re-shoot chosen inside the editor is dropped here.
        Result<std::optional<OverlayResult>> edited =
            run_tweak_editor(std::move(*capture), std::move(styles), 0, monitor);
        if (!edited) return fail(std::move(edited).error());
        return {};
    }
    return run_capture_flow(CaptureSource{CaptureSource::Window{options.target}}, monitor, options.pick);
}
