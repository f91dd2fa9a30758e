// The tweak editor over the platform's services: the clock, the settings file, PNG
// files, the clipboard, the shell, the error box, the question before changes are
// thrown away, the GDI text mask and the overlay.
#include "workflow/tweak/editor.h"

#include "core/base/winapi.h"
#include "core/base/winapi_handles.h"

#include "core/annotate/text_mask.h"
#include "core/base/diag.h"
#include "core/base/utf.h"
#include "core/config/config.h"
#include "core/ocr/ocr.h"
#include "core/output/clipboard.h"
#include "core/output/output.h"
#include "core/output/shell_actions.h"

namespace {

// Fills each member of TweakServices with a lambda or function that forwards to the platform call
// of the same purpose; run_tweak_editor below is the caller that hands this record to the editor.
TweakServices platform_tweak_services() {
    TweakServices s;
    s.now = [] { return TweakClock::now(); };
    s.load_config = [] { return load_config(); };
    s.save_config = [](const Config& config) { save_config(config); };
    s.save_folder = [](const Config& config) { return save_folder(config); };
    s.save_capture_png = [](const RasterImage& image, std::string_view style, const std::u16string& folder) {
        return save_capture_png(image, style, folder);
    };
    s.copy_image_to_clipboard = [](const RasterImage& image, const std::optional<std::u16string>& file) {
        return copy_image_to_clipboard(image, file);
    };
    s.open_file = [](const std::u16string& path) { open_file(path); };
    s.copy_image_text = [](const RasterImage& capture) { return copy_image_text(capture); };
    s.print_line = [](std::string_view line) { write_stderr_line(line); };
    s.show_error_box = [](WindowHandle owner, const Error& error) {
        // The error is formatted in its "{:#}" form, then converted to UTF-16 and to a wide
        // string, because MessageBoxW takes wide text.
        const std::u16string text = utf8_to_utf16_lossy(fmt::format("{:#}", error));
        MessageBoxW(to_hwnd(owner), to_wide(text).c_str(), L"Zandroval", MB_ICONERROR);
    };
    s.confirm_discard = [](WindowHandle owner) {
        // MB_DEFBUTTON2 makes No the default button, so Enter keeps the changes; only an explicit
        // Yes (IDYES) returns true.
        return MessageBoxW(to_hwnd(owner), L"Discard the changes to this capture?", L"Zandroval",
                           MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
    };
    // The text mask and the overlay are assigned as plain functions, since their signatures
    // already fit the service members.
    s.rasterize_text = render_text_mask;
    s.run_overlay = run_overlay;
    return s;
}

}  // namespace

// Pairs the platform services with the capture and styles; start_style and monitor pass through
// unchanged.
Result<std::optional<OverlayResult>> run_tweak_editor(RasterImage capture, std::vector<MatteStyle> styles,
                                                      std::size_t start_style, MonitorHandle monitor) {
    return run_tweak_editor_with(platform_tweak_services(), std::move(capture), std::move(styles), start_style,
                                 monitor);
}
