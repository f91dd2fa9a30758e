// "--annotate-demo": the platform side of the command (its logic is in annotate_demo.cpp).
#include "shell/main/annotate_demo.h"

#include <windows.h>

#include "core/annotate/text_mask.h"
#include "core/base/diag.h"
#include "core/base/file_win.h"
#include "core/capture/capture.h"
#include "core/output/png.h"
#include "core/window/window.h"

// Binds the platform functions to the demo's services: text is rasterized by render_text_mask, and
// output lines go to standard error.
Status run_annotate_demo_command(std::span<const std::string> operands) {
    const AnnotateDemoServices services{
        .find_window = find_window_by_title,
        .capture_window = capture_window,
        .temp_folder = temp_folder,
        .write_png = [](const std::u16string& path, const RasterImage& image) { return write_png_file(path, image); },
        .rasterize_text = render_text_mask,
        .print_line = [](std::string_view line) { write_stderr_line(line); },
    };
    // All of the command's logic and error handling runs in the portable function.
    return run_annotate_demo(operands, services);
}
