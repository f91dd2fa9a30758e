#pragma once
// What the tweak editor needs from outside: the clock, the settings file, the
// output operations, text recognition, the text rasteriser and the diagnostics.
// The window fills it with the real ones; tests pass fakes.
// Members that only the window needs (the overlay of a re-shoot, ...) are added
// by the window's code at the end of this record.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/annotate/annotate.h"
#include "core/base/error.h"
#include "core/base/handles.h"
#include "core/base/raster.h"
#include "core/config/config.h"
#include "workflow/overlay/overlay.h"
#include "workflow/tweak/state.h"

struct TweakServices {
    std::function<TweakClock::time_point()> now;
    std::function<Config()> load_config;
    // Silent, as the settings file's writes are.
    std::function<void(const Config&)> save_config;
    std::function<std::u16string(const Config&)> save_folder;
    // The saved file's absolute path.
    std::function<Result<std::u16string>(const RasterImage& image, std::string_view style_name,
                                         const std::u16string& folder)>
        save_capture_png;
    std::function<Status(const RasterImage& image, const std::optional<std::u16string>& file)> copy_image_to_clipboard;
    // Opens a file in its default application.
    std::function<void(const std::u16string& path)> open_file;
    // Recognises the text in a picture and puts it on the clipboard.
    std::function<Status(const RasterImage& image)> copy_image_text;
    // One line on standard error, without its line feed.
    std::function<void(std::string_view line)> print_line;
    // The error box (caption "Zandroval") with the error's one-line form, owned by the
    // editor's window: modal to it, so no second box stacks and no command runs under it.
    std::function<void(WindowHandle owner, const Error& error)> show_error_box;
    // Asks whether to throw the editor's changes away: "Discard the changes to this
    // capture?" in a Yes/No box owned by the editor, No by default. True for Yes.
    std::function<bool(WindowHandle owner)> confirm_discard;
    // Glyphs of annotation text and step numbers.
    TextRasterizer rasterize_text;

    // The window's own. The capture overlay a hotkey runs for a re-shoot (nullopt when
    // cancelled).
    std::function<Result<std::optional<OverlayResult>>()> run_overlay;
};
