// The after-capture flow and the overlay routing on the real platform: fills the
// flow's ports with capture, composition, files, clipboard and windows.
#include "workflow/flow/flow.h"

#include "recording/record/session.h"

#include "core/base/winapi.h"

#include "core/base/diag.h"
#include "core/capture/capture.h"
#include "core/compose/compose.h"
#include "core/config/config.h"
#include "core/ocr/ocr.h"
#include "core/output/clipboard.h"
#include "core/output/output.h"
#include "core/output/png.h"
#include "core/output/shell_actions.h"
#include "core/window/window.h"
#include "workflow/flow/ports.h"
#include "workflow/flow/previews.h"
#include "workflow/picker/picker.h"
#include "workflow/pin/pin.h"
#include "workflow/scroll/scroll.h"
#include "workflow/tweak/editor.h"

namespace {

// A named function, so that the auto-copy ports and the flow ports can each hold the same PNG
// encoder.
Result<std::vector<std::uint8_t>> encode_capture_png(const RasterImage& image) { return encode_png(image); }

Result<std::u16string> save_png_bytes(std::span<const std::uint8_t> png, std::string_view style,
                                      const std::u16string& folder, const LocalTime& time) {
    return save_capture_png(png, style, folder, time);
}

// Everything the flow and its workers print goes to standard error, one line per call.
void print_line(std::string_view line) { write_stderr_line(line); }

// start_auto_copy takes this record by value, so each worker's thread owns its own copy of these
// services.
AutoCopyPorts windows_auto_copy_ports() {
    AutoCopyPorts ports;
    ports.compose = compose_capture;
    ports.encode_png = encode_capture_png;
    ports.capture_time = local_time_now;
    ports.save_png = save_png_bytes;
    // The worker's copy goes through only while the generation taken before its thread started is
    // still the latest. When a newer clipboard write has happened, it returns false and leaves the
    // clipboard alone.
    ports.copy_if_current = [](std::uint64_t generation, const RasterImage& image, std::span<const std::uint8_t> png,
                               const std::optional<std::u16string>& path) {
        return copy_image_if_current(generation, image, png, path);
    };
    ports.take_clipboard_generation = take_clipboard_generation;
    ports.print_line = print_line;
    return ports;
}

// The main thread's record, built once by flow_ports and shared by every flow run on that thread.
FlowPorts windows_flow_ports() {
    FlowPorts ports;
    ports.load_config = load_config;
    ports.update_config = update_config;
    ports.save_folder = save_folder;
    ports.window_title = window_title;
    ports.capture_window = capture_window;
    ports.build_styles = build_matte_styles;
    ports.compose = compose_capture;
    ports.encode_png = encode_capture_png;
    ports.capture_time = local_time_now;
    ports.save_png = save_png_bytes;
    // Unlike the worker's copy, this one has no generation check: a choice made in the picker
    // always replaces the clipboard.
    ports.copy_image = [](const RasterImage& image, std::span<const std::uint8_t> png,
                          const std::optional<std::u16string>& path) {
        return copy_image_to_clipboard(image, png, path);
    };
    ports.open_file = open_file;
    // DeleteFileW's result is dropped, which keeps the port's rule that failures are never
    // reported.
    ports.delete_file = [](const std::u16string& path) { DeleteFileW(to_wide(path).c_str()); };
    ports.copy_image_text = [](const RasterImage& capture) { return copy_image_text(capture); };
    ports.start_auto_copy = [](AutoCopyJob job) { return start_auto_copy(std::move(job), windows_auto_copy_ports()); };
    // Waits at most auto_copy_exit_wait, 5000 ms. A worker still busy then yields ended false,
    // which cancel_line reports as the auto-copy standing.
    ports.wait_for_auto_copy = [](AutoCopyState& state) { return wait_for_auto_copy_end(state, auto_copy_exit_wait); };
    ports.render_previews = render_previews;
    ports.run_picker = run_picker;
    ports.show_pin = show_pin;
    ports.run_tweak_editor = [](const RasterImage& capture, const std::vector<MatteStyle>& styles, std::size_t style,
                                MonitorHandle monitor) { return run_tweak_editor(capture, styles, style, monitor); };
    ports.run_overlay = run_overlay;
    ports.run_scroll_capture = [](const CaptureTarget& target) { return run_scroll_capture(target); };
    ports.run_recording_session = run_recording_session;
    ports.print_line = print_line;
    return ports;
}

// A function-local static is built on first use, and C++ makes that initialisation happen once
// even when threads race. Every later call returns the same record.
const FlowPorts& flow_ports() {
    static const FlowPorts ports = windows_flow_ports();
    return ports;
}

}  // namespace

Status snip_with_overlay() { return snip_with_overlay(flow_ports()); }

Status snip_after_icon_click(const OpeningClick& click) {
    // Only this overlay knows of the click; re-shoots from the picker or the
    // editor open theirs without one.
    FlowPorts ports = flow_ports();
    // The lambda holds its own copy of the click, so it does not rely on the caller's reference
    // still being alive when the overlay runs.
    ports.run_overlay = [click] { return run_overlay_after_click(click); };
    return snip_with_overlay(ports);
}

// Forwards to the ports overload with the shared real record, moving the source into it.
Status run_capture_flow(CaptureSource source, MonitorHandle monitor, std::optional<std::size_t> pick) {
    return run_capture_flow(flow_ports(), std::move(source), monitor, pick);
}
