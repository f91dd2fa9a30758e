#include "shell/tray/active_window.h"

#include <algorithm>

bool qualifies_as_active_window(const WindowFacts& facts, const CanvasLayout& desktop) {
    // Our own windows (message boxes, the tray window) are never the answer; the
    // overlay's rule lets some of them stand for their rectangle only.
    if (facts.own_process) return false;
    if (std::ranges::find(notification_area_classes, std::u16string_view(facts.class_name)) !=
        notification_area_classes.end())
        return false;
    std::optional<OverlayTarget> target = window_target(facts, desktop);
    return target && target->window;
}

namespace {

bool qualifies_now(WindowHandle window, const ActiveWindowPort& port) {
    if (window == WindowHandle::none) return false;
    Result<CanvasLayout> desktop = port.desktop();
    return desktop && qualifies_as_active_window(port.facts(window), *desktop);
}

}  // namespace

void note_foreground_window(ActiveWindowTracker& tracker, WindowHandle window, const ActiveWindowPort& port) {
    if (qualifies_now(window, port)) tracker.last = window;
}

std::optional<WindowHandle> window_to_capture(const ActiveWindowTracker& tracker, const ActiveWindowPort& port) {
    // It may have closed, been minimised or moved off every monitor since.
    if (tracker.last && qualifies_now(*tracker.last, port)) return tracker.last;
    return std::nullopt;
}

Status capture_last_active_window(const ActiveWindowTracker& tracker, const ActiveWindowPort& port,
                                  const ActiveWindowCapture& capture) {
    std::optional<WindowHandle> window = window_to_capture(tracker, port);
    if (!window) return fail(std::string(no_active_window_text));
    const MonitorHandle monitor = capture.monitor_of(*window);
    // The tray's menu just had the input, so the system lets it hand the
    // foreground on.
    if (capture.capture_reads_screen()) capture.bring_to_front(*window);
    return capture.run_capture_flow(*window, monitor);
}
