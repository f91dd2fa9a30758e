// "--bench": the platform side of the command (its logic is in bench.cpp).
#include "shell/main/bench.h"

#include <windows.h>

#include "core/base/diag.h"
#include "core/base/file_win.h"
#include "core/capture/capture.h"
#include "core/output/png.h"
#include "core/window/window.h"

// Binds the bench services to the platform; the clock is steady_clock, so durations do not jump
// with wall-clock changes.
Status run_bench_command(std::span<const std::string> operands) {
    const BenchServices services{
        .find_window = find_window_by_title,
        .capture_window = capture_window,
        .temp_folder = temp_folder,
        .write_png = [](const std::u16string& path, const RasterImage& image) { return write_png_file(path, image); },
        .now = [] { return std::chrono::steady_clock::now(); },
        .print_line = [](std::string_view line) { write_stderr_line(line); },
    };
    // The timing loop and file writing run in the portable function.
    return run_bench(operands, services);
}
