/*
 * Runs the annotate demo. It finds the window, captures it, and draws the nine sample annotations
 * scaled to the capture. It then writes the PNG to the temporary folder and prints its path. Every
 * platform step is a service, and any failure returns at once with that step's error.
 */
#include "shell/main/annotate_demo.h"

#include <fmt/format.h>

#include "core/base/utf.h"
#include "shell/main/require_window.h"

// Coordinates are fractions of the size: on a 1000 x 500 capture the arrow runs from (150, 375) to
// (450, 200).
std::vector<Annotation> demo_annotations(float w, float h) {
    using namespace annotation;
    return {
        {Arrow{0.15f * w, 0.75f * h, 0.45f * w, 0.4f * h}, 0, 1.0f},
        {Box{0.55f * w, 0.3f * h, 0.9f * w, 0.5f * h}, 2, 1.0f},
        {Blur{0.55f * w, 0.6f * h, 0.9f * w, 0.75f * h}, 0, 1.0f},
        {Text{"the bug is here", 0.12f * w, 0.82f * h}, 1, 1.0f},
        {Line{0.1f * w, 0.12f * h, 0.45f * w, 0.12f * h}, 3, 1.0f},
        {Oval{0.52f * w, 0.08f * h, 0.95f * w, 0.24f * h}, 1, 1.0f},
        {Mark{0.08f * w, 0.28f * h, 0.45f * w, 0.36f * h}, 1, 1.0f},
        {Step{0.2f * w, 0.55f * h, 1}, 0, 1.0f},
        {Step{0.5f * w, 0.62f * h, 2}, 0, 1.0f},
    };
}

Status run_annotate_demo(std::span<const std::string> operands, const AnnotateDemoServices& services) {
    // Read without a check, because parse_dev_command guarantees the title.
    const std::string& title = operands[0];
    // require_window turns a window that was not found into an error.
    Result<WindowHandle> window = require_window(services.find_window(title), title);
    if (!window) return fail(window.error());
    Result<RasterImage> capture = services.capture_window(*window);
    if (!capture) return fail(capture.error());

    const std::vector<Annotation> annotations = demo_annotations(float(capture->width), float(capture->height));
    // Draws onto the capture in place, so the saved file is the annotated capture.
    draw_annotations(*capture, annotations, 1.0f, 0.0f, 0.0f, std::nullopt, services.rasterize_text);

    // temp_folder ends with a separator, so plain concatenation forms the path.
    const std::u16string path = services.temp_folder() + u"zandroval-annotate-demo.png";
    if (Status written = services.write_png(path, *capture); !written) return fail(written.error());
    services.print_line(fmt::format("saved {}", utf16_to_utf8_lossy(path)));
    return {};
}
