#pragma once
// "--bench <title>": three timed captures of a window; the last one is saved as
// "zandroval-bench.png" in the temporary folder. The platform comes in as services
// so the command's logic runs under test without a desktop.
#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/base/error.h"
#include "core/base/handles.h"
#include "core/base/raster.h"

struct BenchServices {
    std::function<std::optional<WindowHandle>(std::string_view title)> find_window;
    std::function<Result<RasterImage>(WindowHandle)> capture_window;
    // The temporary folder, ending in a path separator.
    std::function<std::u16string()> temp_folder;
    std::function<Status(const std::u16string& path, const RasterImage& image)> write_png;
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::string_view line)> print_line;
};

// operands: at least the title (parse_dev_command checks).
Status run_bench(std::span<const std::string> operands, const BenchServices& services);
