/*
 * Runs the assets command. It creates the output folder, finds and captures the window, and
 * composes the capture on each style from build_matte_styles. Each result is written as a
 * lowercased matte file with a printed line, and raw.png comes last. Every step goes through
 * AssetsServices, and the first failure returns its error.
 */
#include "shell/main/assets.h"

#include <fmt/format.h>

#include "core/base/utf.h"
#include "core/compose/compose.h"
#include "core/styles/styles.h"
#include "shell/main/require_window.h"

namespace {

// Only A to Z change; other bytes, including UTF-8 sequences, stay as they are: "Aurora" becomes
// "aurora".
std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

}  // namespace

Status run_assets(std::span<const std::string> operands, const AssetsServices& services) {
    const std::string& title = operands[0];
    // The folder operand is converted from UTF-8 lossily.
    const std::u16string folder = utf8_to_utf16_lossy(operands[1]);
    // The folder comes first: it exists even when the window cannot be found.
    if (Status created = services.create_folder(folder); !created) return created;

    Result<WindowHandle> window = require_window(services.find_window(title), title);
    if (!window) return fail(std::move(window).error());
    // with_context adds "capture failed" to the capture error.
    Result<RasterImage> capture = with_context(services.capture_window(*window), "capture failed");
    if (!capture) return fail(std::move(capture).error());

    // One file per style, in the order build_matte_styles returns them.
    for (const MatteStyle& style : build_matte_styles(*capture)) {
        // Padding 0.1, aspect mode 0, export scale 2.
        Result<RasterImage> composed = compose_matte(*capture, style, 0.1f, 0, 2);
        if (!composed) return fail(std::move(composed).error());
        std::u16string path =
            services.file_path(folder, utf8_to_utf16_lossy(fmt::format("matte-{}.png", lower_ascii(style.name))));
        if (Status written = services.write_png(path, *composed); !written) return written;
        services.print_line(fmt::format("{} {}x{}", utf16_to_utf8_lossy(path), composed->width, composed->height));
    }
    // raw.png is written only if every matte succeeded; its status is returned directly and no
    // line is printed for it.
    return services.write_png(services.file_path(folder, u"raw.png"), *capture);
}
