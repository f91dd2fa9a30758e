#pragma once
// "--ocr <title>": recognises the text of a window and prints it. The platform
// comes in as services so the command's logic runs under test without a desktop.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/base/handles.h"
#include "core/base/raster.h"

struct OcrCommandServices {
    std::function<std::optional<WindowHandle>(std::string_view title)> find_window;
    std::function<Result<RasterImage>(WindowHandle)> capture_window;
    std::function<Result<std::string>(const RasterImage&)> recognize_text;
    std::function<void(std::string_view line)> print_line;
};

// "--- {} chars ---" with the text's length in UTF-8 bytes, then its first 12
// lines. Lines end at line feeds; a carriage return before a line feed is dropped,
// and a final line feed does not start an empty line.
std::vector<std::string> ocr_report(std::string_view text);

// The window lookup, capture and recognition errors come back unchanged.
// operands: at least the title (parse_dev_command checks).
Status run_ocr(std::span<const std::string> operands, const OcrCommandServices& services);
