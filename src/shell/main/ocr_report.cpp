/*
 * Builds the "--ocr" report from recognised text and runs the command as find window, capture,
 * recognise, print, all through injected services. The first failure returns at once.
 */
#include "shell/main/ocr_report.h"

#include <fmt/format.h>

#include "shell/main/require_window.h"

namespace {

constexpr std::size_t shown_lines = 12;

}  // namespace

std::vector<std::string> ocr_report(std::string_view text) {
    std::vector<std::string> report{fmt::format("--- {} chars ---", text.size())};
    std::size_t start = 0;
    // The report starts at size 1 with its header, so at most 12 text lines are added. start
    // reaching text.size() after a final feed ends the loop without an empty line. Example:
    // "a\r\nb\n" gives "a" then "b".
    while (start < text.size() && report.size() <= shown_lines) {
        std::size_t end = text.find('\n', start);
        const bool fed = end != std::string_view::npos;
        if (!fed) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (fed && line.ends_with('\r')) line.remove_suffix(1);
        report.emplace_back(line);
        // Skips the feed. After an unterminated last line, start becomes size + 1, which also ends
        // the loop.
        start = end + 1;
    }
    return report;
}

Status run_ocr(std::span<const std::string> operands, const OcrCommandServices& services) {
    const std::string& title = operands[0];
    Result<WindowHandle> window = require_window(services.find_window(title), title);
    if (!window) return fail(window.error());
    Result<RasterImage> image = services.capture_window(*window);
    if (!image) return fail(image.error());
    Result<std::string> text = services.recognize_text(*image);
    if (!text) return fail(text.error());
    for (const std::string& line : ocr_report(*text)) services.print_line(line);
    return {};
}
