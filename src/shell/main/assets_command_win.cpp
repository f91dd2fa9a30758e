/*
 * Binds the assets command's services to the platform: folder creation with parents, window lookup
 * by title, capture, absolute file paths, PNG writing and standard-error output.
 */
#include "core/base/winapi.h"

#include "core/base/diag.h"
#include "core/capture/capture.h"
#include "core/output/output.h"
#include "core/output/png.h"
#include "core/window/window.h"
#include "shell/main/assets.h"
#include "shell/main/capture_commands.h"

Status assets_command(std::span<const std::string> operands) {
    AssetsServices services;
    services.create_folder = create_folder_all;
    services.find_window = find_window_by_title;
    services.capture_window = capture_window;
    // Absolute paths make the printed lines show full locations.
    services.file_path = [](const std::u16string& folder, std::u16string_view name) {
        return absolute_path(join_path(folder, name));
    };
    // Matte files use default PNG compression.
    services.write_png = [](const std::u16string& path, const RasterImage& image) {
        return write_png_file(path, image, PngCompression::Default);
    };
    services.print_line = write_stderr_line;
    return run_assets(operands, services);
}
