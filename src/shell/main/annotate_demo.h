#pragma once
// "--annotate-demo <title>": nine sample annotations drawn on a window's capture,
// saved as "zandroval-annotate-demo.png" in the temporary folder. The platform
// comes in as services so the command's logic runs under test without a desktop.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/annotate/annotate.h"
#include "core/base/error.h"
#include "core/base/handles.h"
#include "core/base/raster.h"

struct AnnotateDemoServices {
    std::function<std::optional<WindowHandle>(std::string_view title)> find_window;
    std::function<Result<RasterImage>(WindowHandle)> capture_window;
    // The temporary folder, ending in a path separator.
    std::function<std::u16string()> temp_folder;
    std::function<Status(const std::u16string& path, const RasterImage& image)> write_png;
    TextRasterizer rasterize_text;
    std::function<void(std::string_view line)> print_line;
};

// The nine sample annotations for a capture of width x height pixels, in drawing order.
std::vector<Annotation> demo_annotations(float width, float height);

// operands: at least the title (parse_dev_command checks).
Status run_annotate_demo(std::span<const std::string> operands, const AnnotateDemoServices& services);
