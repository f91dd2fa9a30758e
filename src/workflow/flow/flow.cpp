#include "workflow/flow/ports.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "core/base/utf.h"
#include "workflow/flow/failed_save.h"

namespace {

// What the flow keeps for one capture.
struct FlowRun {
    Config config;
    RasterImage capture;
    std::vector<MatteStyle> styles;
    std::shared_ptr<AutoCopyState> auto_copy = std::make_shared<AutoCopyState>();
    std::size_t start_style = 0;  // t: what the worker composes and the picker preselects
};

std::string path_text(const std::u16string& path) { return utf16_to_utf8_lossy(path); }

void write_last_style(const FlowPorts& ports, FlowRun& run, std::size_t style) {
    run.config.last_style = style;
    // One field only: the settings window may have changed others since the flow began.
    ports.update_config([style](Config& config) { config.last_style = style; });
}

// The one place where a chosen style is saved and copied.
Status finish_with_style(const FlowPorts& ports, FlowRun& run, std::size_t style, bool open_after) {
    TakenAutoCopy taken = settle_auto_copy(*run.auto_copy);
    const MatteStyle& chosen = run.styles[style];

    // The worker's file holds this style; reuse it only when it reached the clipboard.
    if (style == run.start_style && taken.path && taken.copied) {
        write_last_style(ports, run, style);
        if (open_after) ports.open_file(*taken.path);
        ports.print_line(fmt::format("done [{}] (auto-copy reused): {}", chosen.name, path_text(*taken.path)));
        return {};
    }

    const std::u16string folder = ports.save_folder(run.config);
    Result<RasterImage> composed = ports.compose(run.capture, chosen, run.config.export_scale);
    if (!composed) return fail(failed_save_error(folder, std::move(composed).error(), std::nullopt));
    // The file is named for the moment before the encoding.
    const LocalTime time = ports.capture_time();
    Result<std::vector<std::uint8_t>> png = ports.encode_png(*composed);
    // The same context as a failed save: to the user both are the PNG not written.
    if (!png) return fail(failed_save_error(folder, std::move(png).error().context("write png"), std::nullopt));
    Result<std::u16string> path = ports.save_png(*png, chosen.name, folder, time);
    // The copy does not wait on the file: with the save failed, the clipboard is
    // what the user keeps of the capture.
    Status copied = ports.copy_image(*composed, *png, path ? std::optional(*path) : std::nullopt);
    if (!path) return fail(failed_save_error(folder, std::move(path).error(), std::move(copied)));
    if (!copied) return fail(as_later_step(std::move(copied).error().context("clipboard failed")));

    if (taken.path && !same_path(*taken.path, *path)) ports.delete_file(*taken.path);
    write_last_style(ports, run, style);
    if (open_after) ports.open_file(*path);
    ports.print_line(fmt::format("done [{}]: {}x{} -> clipboard + {}", chosen.name, composed->width, composed->height,
                                 path_text(*path)));
    return {};
}

// What the dismissed picker leaves standing, once the worker has ended.
std::string_view cancel_line(const AutoCopyEnd& end) {
    // A worker still at work when the wait ran out finishes on its own.
    if (!end.ended || end.saved) return "cancelled (auto-copy stands)";
    if (end.copied) return "cancelled (the picture is on the clipboard; it could not be saved)";
    return "cancelled (nothing was saved or copied)";
}

// For the outcomes that leave the auto-copy standing: the worker may still be at
// work, so its failure is waited for, then reported as the flow's own.
Status auto_copy_report(const FlowPorts& ports, FlowRun& run) {
    AutoCopyEnd end = ports.wait_for_auto_copy(*run.auto_copy);
    if (end.failure) return fail(std::move(*end.failure));
    return {};
}

Status act_on_outcome(const FlowPorts& ports, FlowRun& run, PickerOutcome outcome, MonitorHandle monitor) {
    struct Visitor {
        const FlowPorts& ports;
        FlowRun& run;
        MonitorHandle monitor;

        Status operator()(PickerOutcome::Pick& pick) { return finish_with_style(ports, run, pick.index, false); }
        Status operator()(PickerOutcome::Edit& edit) { return finish_with_style(ports, run, edit.index, true); }
        Status operator()(PickerOutcome::Cancel&) {
            AutoCopyEnd end = ports.wait_for_auto_copy(*run.auto_copy);
            ports.print_line(cancel_line(end));
            if (end.failure) return fail(std::move(*end.failure));
            return {};
        }
        Status operator()(PickerOutcome::Tweak& tweak) {
            Result<std::optional<OverlayResult>> edited =
                ports.run_tweak_editor(run.capture, run.styles, tweak.index, monitor);
            if (!edited) return fail(std::move(edited).error());
            if (!*edited) return auto_copy_report(ports, run);
            // A re-shoot's own flow replaces the clipboard: nothing to say of this one.
            return route_overlay_result(ports, std::move(**edited), run.config.record_gif);
        }
        Status operator()(PickerOutcome::Pin&) {
            Status pinned = ports.show_pin(run.capture, monitor);
            if (!pinned) return pinned;
            return auto_copy_report(ports, run);
        }
        Status operator()(PickerOutcome::CopyText&) {
            TakenAutoCopy taken = settle_auto_copy(*run.auto_copy);
            Status copied = ports.copy_image_text(run.capture);
            // The picture was taken; the text copy names itself as the tweak editor's does.
            if (!copied) return fail(as_later_step(std::move(copied).error().context("ocr failed")));
            // The clipboard may still offer the auto-copied file until the text replaced
            // it, so the file goes only once the text is there.
            if (taken.path) ports.delete_file(*taken.path);
            return copied;
        }
        Status operator()(PickerOutcome::Reshoot& reshoot) {
            TakenAutoCopy taken = settle_auto_copy(*run.auto_copy);
            ports.print_line("reshoot: replacing the pending capture");
            Status routed = route_overlay_result(ports, std::move(reshoot.result), run.config.record_gif);
            // A re-shoot that failed or was cancelled on the way keeps the original.
            if (routed && taken.path) ports.delete_file(*taken.path);
            return routed;
        }
    };
    return std::visit(Visitor{ports, run, monitor}, outcome.value);
}

}  // namespace

Status run_capture_flow(const FlowPorts& ports, CaptureSource source, MonitorHandle monitor,
                        std::optional<std::size_t> pick) {
    FlowRun run;
    run.config = ports.load_config();

    if (auto* window = std::get_if<CaptureSource::Window>(&source.value)) {
        ports.print_line(fmt::format("capturing: {}", ports.window_title(window->window)));
        Result<RasterImage> captured = with_context(ports.capture_window(window->window), "capture failed");
        if (!captured) return fail(std::move(captured).error());
        run.capture = std::move(*captured);
    } else {
        auto& image = std::get<CaptureSource::Image>(source.value).image;
        ports.print_line(fmt::format("capturing: region {}x{}", image.width, image.height));
        run.capture = std::move(image);
    }

    run.styles = ports.build_styles(run.capture);
    const std::size_t n = run.styles.size();
    run.start_style = std::min<std::uint64_t>(run.config.last_style, n == 0 ? 0 : n - 1);

    if (pick) {
        if (*pick >= n) return fail(fmt::format("--pick must be 1..={}", n));
        return finish_with_style(ports, run, *pick, false);
    }
    if (n == 0) return fail("no matte styles");

    AutoCopyJob job{
        .image = run.capture,
        .folder = ports.save_folder(run.config),
        .style = run.styles[run.start_style],
        .state = run.auto_copy,
        .export_scale = run.config.export_scale,
    };
    if (Status started = ports.start_auto_copy(std::move(job)); !started) return started;

    Result<std::vector<RasterImage>> previews = ports.render_previews(run.capture, run.styles);
    if (!previews) return fail(std::move(previews).error());
    // The previews move into the picker and are gone before the outcome is acted on.
    Result<PickerOutcome> outcome = ports.run_picker(std::move(*previews), run.styles, run.start_style, monitor);
    if (!outcome) return fail(std::move(outcome).error());
    return act_on_outcome(ports, run, std::move(*outcome), monitor);
}
