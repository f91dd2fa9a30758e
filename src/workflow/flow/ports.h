#pragma once
// The after-capture flow and the overlay routing over a record of the services
// they use, so that tests run them with fakes. flow_win.cpp fills the record with
// the real capture, composition, files, clipboard and windows.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/base/handles.h"
#include "core/base/raster.h"
#include "core/config/config.h"
#include "core/output/output.h"
#include "core/styles/styles.h"
#include "workflow/flow/autocopy.h"
#include "workflow/flow/flow.h"
#include "workflow/overlay/overlay.h"
#include "workflow/picker/model.h"

struct FlowPorts {
    std::function<Config()> load_config;
    // Loads the configuration, applies one change and writes it back.
    std::function<void(const std::function<void(Config&)>& change)> update_config;
    std::function<std::u16string(const Config& config)> save_folder;

    std::function<std::string(WindowHandle window)> window_title;
    std::function<Result<RasterImage>(WindowHandle window)> capture_window;
    std::function<std::vector<MatteStyle>(const RasterImage& capture)> build_styles;
    // The full-size composition: padding 0.1, free aspect, the export upscale.
    std::function<Result<RasterImage>(const RasterImage& capture, const MatteStyle& style, std::uint32_t export_scale)>
        compose;
    std::function<Result<std::vector<std::uint8_t>>(const RasterImage& image)> encode_png;
    // The local time for a capture file's name, taken before encoding.
    std::function<LocalTime()> capture_time;
    // Saves PNG bytes as a capture file named for the style and time; its full path.
    std::function<Result<std::u16string>(std::span<const std::uint8_t> png, std::string_view style_name,
                                         const std::u16string& folder, const LocalTime& time)>
        save_png;
    // Image formats and, with a saved file, its file drop, from the main thread.
    std::function<Status(const RasterImage& image, std::span<const std::uint8_t> png,
                         const std::optional<std::u16string>& path)>
        copy_image;
    std::function<void(const std::u16string& path)> open_file;
    // Failures are never reported.
    std::function<void(const std::u16string& path)> delete_file;
    // Recognises the capture's text and puts it on the clipboard.
    std::function<Status(const RasterImage& capture)> copy_image_text;

    std::function<Status(AutoCopyJob job)> start_auto_copy;
    // Blocks until the worker of this state has ended, at most auto_copy_exit_wait
    // (wait_for_auto_copy_end).
    std::function<AutoCopyEnd(AutoCopyState& state)> wait_for_auto_copy;
    std::function<Result<std::vector<RasterImage>>(const RasterImage& capture, const std::vector<MatteStyle>& styles)>
        render_previews;
    std::function<Result<PickerOutcome>(std::vector<RasterImage> previews, const std::vector<MatteStyle>& styles,
                                        std::size_t start, MonitorHandle monitor)>
        run_picker;
    std::function<Status(const RasterImage& capture, MonitorHandle monitor)> show_pin;
    // Nothing, or a re-shoot chosen inside the editor.
    std::function<Result<std::optional<OverlayResult>>(
        const RasterImage& capture, const std::vector<MatteStyle>& styles, std::size_t style, MonitorHandle monitor)>
        run_tweak_editor;
    // nullopt when cancelled.
    std::function<Result<std::optional<OverlayResult>>()> run_overlay;
    // A cancel by the user is an error too.
    std::function<Result<RasterImage>(const CaptureTarget& target)> run_scroll_capture;
    std::function<Status(const CaptureTarget& target, bool record_gif)> run_recording_session;

    std::function<void(std::string_view line)> print_line;
};

Status snip_with_overlay(const FlowPorts& ports);
// Runs what the selection asks for: the after-capture flow, a recording or a
// scrolling capture; its result is the routing's.
Status route_overlay_result(const FlowPorts& ports, OverlayResult result, bool record_gif);
Status run_capture_flow(const FlowPorts& ports, CaptureSource source, MonitorHandle monitor,
                        std::optional<std::size_t> pick);

// The recording or scrolling target of a record or scroll selection; nullopt for a
// window or image selection.
std::optional<CaptureTarget> capture_target_for(const OverlaySelection& selection);

// Two paths name the same file when their components, split at either separator,
// are equal.
bool same_path(std::u16string_view a, std::u16string_view b);
