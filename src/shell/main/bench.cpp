/*
 * Runs the bench command. It finds the window and times three captures, printing each size and
 * duration. It then saves the last capture to the temporary folder and prints where it went. Any
 * failure returns at once.
 */
#include "shell/main/bench.h"

#include <fmt/format.h>

#include "core/base/duration.h"
#include "core/base/utf.h"
#include "shell/main/require_window.h"

Status run_bench(std::span<const std::string> operands, const BenchServices& services) {
    const std::string& title = operands[0];
    Result<WindowHandle> window = require_window(services.find_window(title), title);
    if (!window) return fail(window.error());

    std::optional<RasterImage> last;
    for (int run = 1; run <= 3; ++run) {
        // Only the capture call lies between the two clock readings.
        const auto before = services.now();
        Result<RasterImage> image = services.capture_window(*window);
        const auto after = services.now();
        // A failed run returns; lines from earlier runs are already printed.
        if (!image) return fail(image.error());
        services.print_line(
            fmt::format("bench {}: {}x{} in {}", run, image->width, image->height, format_duration(after - before)));
        // Each of the three runs either assigns last or returns, so last is set once the loop
        // ends.
        last = std::move(*image);
    }

    // temp_folder ends with a separator, so concatenation forms the path.
    const std::u16string path = services.temp_folder() + u"zandroval-bench.png";
    if (Status written = services.write_png(path, *last); !written) return fail(written.error());
    services.print_line(fmt::format("bench: raw capture saved to {}", utf16_to_utf8_lossy(path)));
    return {};
}
