#pragma once
// "--assets <title> <folder>": a window's capture composed on every matte style at
// export scale 2, one "matte-{style}.png" each, plus the raw capture as "raw.png".
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/base/error.h"
#include "core/base/handles.h"
#include "core/base/raster.h"

struct AssetsServices {
    // Creates the folder and its parents.
    std::function<Status(const std::u16string& folder)> create_folder;
    std::function<std::optional<WindowHandle>(std::string_view title)> find_window;
    std::function<Result<RasterImage>(WindowHandle)> capture_window;
    // The file's full path for a name in the folder.
    std::function<std::u16string(const std::u16string& folder, std::u16string_view name)> file_path;
    std::function<Status(const std::u16string& path, const RasterImage& image)> write_png;
    std::function<void(std::string_view line)> print_line;
};

// operands: at least the title and the folder (parse_dev_command checks).
Status run_assets(std::span<const std::string> operands, const AssetsServices& services);
