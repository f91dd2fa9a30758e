/*
 * Turns the overlay's choice into work. A window or image choice goes straight to
 * run_capture_flow. Recording and scrolling choices first become a CaptureTarget (a window handle,
 * or a region with its monitor). That target goes to the recorder or to the scroll capture, and
 * the scroll capture's stitched image then enters the same capture flow. snip_with_overlay runs
 * the overlay first and hands its result on, so routing runs only after a choice was made;
 * same_path compares two paths by their components.
 */
#include "workflow/flow/ports.h"

#include <utility>

namespace {

CaptureTarget window_target(WindowHandle window) {
    return {.kind = CaptureTarget::window_kind, .handle = static_cast<std::uintptr_t>(window), .rect = {}};
}

CaptureTarget region_target(const Rect& rect, MonitorHandle monitor) {
    return {.kind = CaptureTarget::region_kind, .handle = static_cast<std::uintptr_t>(monitor), .rect = rect};
}

bool is_record_selection(const OverlaySelection& selection) {
    return std::holds_alternative<OverlaySelection::RecordWindow>(selection.value) ||
           std::holds_alternative<OverlaySelection::RecordRegion>(selection.value);
}

bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

// The path's components: the texts between separators, empty ones skipped.
std::vector<std::u16string_view> path_components(std::u16string_view path) {
    std::vector<std::u16string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || is_separator(path[i])) {
            if (i > start) parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

}  // namespace

bool same_path(std::u16string_view a, std::u16string_view b) {
    // A leading separator (a rooted or UNC path) is part of what the path names.
    if ((!a.empty() && is_separator(a[0])) != (!b.empty() && is_separator(b[0]))) return false;
    return path_components(a) == path_components(b);
}

// Only the four recording and scrolling kinds give a target; the window and image kinds give none,
// and route_overlay_result handles them before it asks.
std::optional<CaptureTarget> capture_target_for(const OverlaySelection& selection) {
    struct Visitor {
        std::optional<CaptureTarget> operator()(const OverlaySelection::Window&) { return std::nullopt; }
        std::optional<CaptureTarget> operator()(const OverlaySelection::Image&) { return std::nullopt; }
        std::optional<CaptureTarget> operator()(const OverlaySelection::RecordWindow& s) {
            return window_target(s.window);
        }
        std::optional<CaptureTarget> operator()(const OverlaySelection::ScrollWindow& s) {
            return window_target(s.window);
        }
        std::optional<CaptureTarget> operator()(const OverlaySelection::RecordRegion& s) {
            return region_target(s.rect, s.monitor);
        }
        std::optional<CaptureTarget> operator()(const OverlaySelection::ScrollRegion& s) {
            return region_target(s.rect, s.monitor);
        }
    };
    return std::visit(Visitor{}, selection.value);
}

Status route_overlay_result(const FlowPorts& ports, OverlayResult result, bool record_gif) {
    const MonitorHandle monitor = result.monitor;
    // Not const, so that an image choice can be moved into its capture source.
    OverlaySelection::Variant& selection = result.selection.value;
    if (auto* window = std::get_if<OverlaySelection::Window>(&selection))
        return run_capture_flow(ports, CaptureSource{CaptureSource::Window{window->window}}, monitor, std::nullopt);
    if (auto* image = std::get_if<OverlaySelection::Image>(&selection))
        return run_capture_flow(ports, CaptureSource{CaptureSource::Image{std::move(image->image)}}, monitor,
                                std::nullopt);

    // Never empty here: the only kinds without a target have already returned above.
    CaptureTarget target = *capture_target_for(result.selection);
    if (is_record_selection(result.selection)) {
        // The recorder's own text says what failed; it is no failed capture.
        Status recorded = ports.run_recording_session(target, record_gif);
        if (!recorded) return fail(as_later_step(std::move(recorded).error()));
        return recorded;
    }

    // A scrolling choice: the stitched image is captured like a still image, with the monitor the
    // overlay reported.
    Result<RasterImage> stitched = ports.run_scroll_capture(target);
    if (!stitched) return fail(std::move(stitched).error());
    return run_capture_flow(ports, CaptureSource{CaptureSource::Image{std::move(*stitched)}}, monitor, std::nullopt);
}

Status snip_with_overlay(const FlowPorts& ports) {
    Result<std::optional<OverlayResult>> chosen = ports.run_overlay();
    if (!chosen) return fail(std::move(chosen).error());
    // An empty choice is a cancel: it prints "cancelled" and succeeds.
    if (!*chosen) {
        ports.print_line("cancelled");
        return {};
    }
    // The configuration is read only when a recording needs its GIF setting.
    bool record_gif = is_record_selection((*chosen)->selection) && ports.load_config().record_gif;
    return route_overlay_result(ports, std::move(**chosen), record_gif);
}
