/*
 * Resolves the titled window, scroll-captures it, writes the stitched image under a fixed name in
 * the temporary folder, and prints its size and path. Each failure returns at once.
 */
#include "shell/main/scroll_test.h"

#include <fmt/format.h>

#include "core/base/utf.h"
#include "shell/main/require_window.h"

Status run_scroll_test(std::span<const std::string> operands, const ScrollTestServices& services) {
    const std::string& title = operands[0];
    Result<WindowHandle> window = require_window(services.find_window(title), title);
    if (!window) return fail(window.error());
    // A window target, so the rect stays empty.
    const CaptureTarget target{
        .kind = CaptureTarget::window_kind, .handle = static_cast<std::uintptr_t>(*window), .rect = {}};
    Result<RasterImage> stitched = services.run_scroll_capture(target);
    if (!stitched) return fail(std::move(stitched).error());

    // The fixed name means each run overwrites the previous file.
    const std::u16string path = services.temp_folder() + u"zandroval-scroll.png";
    if (Status written = services.write_png(path, *stitched); !written) return fail(written.error());
    services.print_line(fmt::format("saved {}x{} -> {}", stitched->width, stitched->height, utf16_to_utf8_lossy(path)));
    return {};
}
