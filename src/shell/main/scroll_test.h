#pragma once
// "--scroll-test <title>": a scrolling capture of a window, saved as
// "zandroval-scroll.png" in the temporary folder. The platform comes in as
// services so the command's logic runs under test without a desktop.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/base/error.h"
#include "core/base/handles.h"
#include "core/base/raster.h"

struct ScrollTestServices {
    std::function<std::optional<WindowHandle>(std::string_view title)> find_window;
    std::function<Result<RasterImage>(const CaptureTarget& target)> run_scroll_capture;
    // The temporary folder, ending in a path separator.
    std::function<std::u16string()> temp_folder;
    std::function<Status(const std::u16string& path, const RasterImage& image)> write_png;
    std::function<void(std::string_view line)> print_line;
};

// The capture's error is the command's unchanged, a cancel by the user included.
// operands: at least the title (parse_dev_command checks).
Status run_scroll_test(std::span<const std::string> operands, const ScrollTestServices& services);
