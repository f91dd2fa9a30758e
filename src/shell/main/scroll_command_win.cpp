// "--scroll-test": the platform side of the command (its logic is in scroll_test.cpp).
#include "shell/main/scroll_test.h"

#include <windows.h>

#include "core/base/diag.h"
#include "core/base/file_win.h"
#include "core/output/png.h"
#include "core/window/window.h"
#include "workflow/scroll/scroll.h"

Status run_scroll_test_command(std::span<const std::string> operands) {
    // Wires the platform functions into ScrollTestServices. run_scroll_capture and write_png are
    // wrapped in lambdas; find_window_by_title and temp_folder are passed as they are.
    const ScrollTestServices services{
        .find_window = find_window_by_title,
        .run_scroll_capture = [](const CaptureTarget& target) { return run_scroll_capture(target); },
        .temp_folder = temp_folder,
        .write_png = [](const std::u16string& path, const RasterImage& image) { return write_png_file(path, image); },
        .print_line = [](std::string_view line) { write_stderr_line(line); },
    };
    // All checks and error handling are in run_scroll_test.
    return run_scroll_test(operands, services);
}
