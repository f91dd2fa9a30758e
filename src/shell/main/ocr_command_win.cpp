// "--ocr": the platform side of the command (its logic is in ocr_report.cpp).
#include "shell/main/ocr_report.h"

#include "core/base/diag.h"
#include "core/capture/capture.h"
#include "core/ocr/ocr.h"
#include "core/window/window.h"

Status run_ocr_command(std::span<const std::string> operands) {
    const OcrCommandServices services{
        .find_window = find_window_by_title,
        .capture_window = capture_window,
        .recognize_text = [](const RasterImage& image) { return recognize_text(image); },
        .print_line = [](std::string_view line) { write_stderr_line(line); },
    };
    return run_ocr(operands, services);
}
