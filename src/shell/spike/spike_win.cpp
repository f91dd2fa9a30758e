/*
 * Binds the experiment's services to a real window: its DPI, GetWindowRect, the window capture,
 * SendMessageTimeoutW and Sleep, with files and output going to the base and output helpers. Each
 * service holds the handle by value, and the record lives only for the one run_spike_dpi call.
 */
#include "shell/spike/spike.h"

#include "core/base/winapi.h"

#include "core/base/diag.h"
#include "core/base/dpi_win.h"
#include "core/base/file_win.h"
#include "core/base/winapi_handles.h"
#include "core/capture/capture.h"
#include "core/output/output.h"
#include "core/output/png.h"

namespace {

constexpr UINT dpi_changed_message = 0x02E0;
// Bounds how long one send waits, so a window that stops answering cannot stall the run.
constexpr UINT dpi_changed_timeout_ms = 2000;

}  // namespace

Status spike_dpi(WindowHandle window, std::string_view title) {
    HWND hwnd = to_hwnd(window);
    SpikeServices services;
    services.window_dpi = [hwnd] { return window_dpi(hwnd); };
    services.window_rect = [hwnd]() -> Result<SpikeRect> {
        RECT r{};
        if (!GetWindowRect(hwnd, &r)) return fail(last_win32_error());
        return SpikeRect{r.left, r.top, r.right, r.bottom};
    };
    services.capture = [window] { return capture_window(window); };
    services.send_dpi_changed = [hwnd](std::uint32_t dpi, const SpikeRect& suggested) {
        // The message is sent rather than posted, so this local rectangle still exists while the
        // window reads it through lparam.
        RECT rect{suggested.left, suggested.top, suggested.right, suggested.bottom};
        // The same DPI goes in the low word and the high word, as the x and y values.
        const WPARAM both = MAKEWPARAM(WORD(dpi), WORD(dpi));
        // SMTO_ABORTIFHUNG makes the call return at once when the system already judges the window
        // hung. The window's reaction is seen afterwards through window_rect and capture.
        SendMessageTimeoutW(hwnd, dpi_changed_message, both, reinterpret_cast<LPARAM>(&rect), SMTO_ABORTIFHUNG,
                            dpi_changed_timeout_ms, nullptr);
    };
    services.sleep = [](std::chrono::milliseconds pause) { Sleep(DWORD(pause.count())); };
    services.temp_folder = temp_folder;
    services.create_folder = create_folder_all;
    services.write_png = [](const std::u16string& path, const RasterImage& image) {
        return write_png_file(path, image);
    };
    services.print_line = write_stderr_line;
    return run_spike_dpi(title, services);
}
