#include "workflow/scroll/scroll.h"

#include <memory>
#include <optional>

#include "core/base/clock.h"
#include "core/base/diag.h"
#include "core/base/utf.h"
#include "core/base/winapi.h"
#include "core/capture/capture.h"
#include "workflow/scroll/host.h"
#include "workflow/scroll/pill_win.h"
#include "workflow/scroll/region.h"

namespace {

bool is_region(const CaptureTarget& target) { return target.kind == CaptureTarget::region_kind; }

Rect monitor_rect(HMONITOR monitor, bool work_area) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);  // a failure leaves the rectangles zero
    const RECT& r = work_area ? info.rcWork : info.rcMonitor;
    return Rect{r.left, r.top, r.right, r.bottom};
}

// Where the wheel input must land: the region's middle, or the whole window's.
ScreenPoint target_centre(const CaptureTarget& target) {
    if (is_region(target)) return rect_centre(target.rect);
    RECT r{};
    GetWindowRect(reinterpret_cast<HWND>(target.handle), &r);  // a failure parks the pointer at 0, 0
    return rect_centre(Rect{r.left, r.top, r.right, r.bottom});
}

HMONITOR pill_monitor(const CaptureTarget& target) {
    if (is_region(target)) return reinterpret_cast<HMONITOR>(target.handle);
    return MonitorFromWindow(reinterpret_cast<HWND>(target.handle), MONITOR_DEFAULTTOPRIMARY);
}

// Set to any value that is valid Unicode, the empty one included. An empty value
// reads as length 0 like an unset one; only the last error tells them apart.
bool scroll_debug_enabled() {
    std::wstring value(32767, L'\0');  // the longest value a variable can hold
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(L"ZANDROVAL_SCROLL_DEBUG", value.data(), DWORD(value.size()));
    if (length == 0) return GetLastError() != ERROR_ENVVAR_NOT_FOUND;
    if (length >= value.size()) return false;
    value.resize(length);
    return is_valid_utf16(to_u16(value));
}

// No TranslateMessage: the capture wants no character messages. Esc's hotkey goes
// to the pill's window; the tray's hotkeys have no window and are dropped.
void pump_messages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

void send_wheel(std::int32_t notches) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Toward the user is negative: the content moves up.
    input.mi.mouseData = DWORD(-WHEEL_DELTA * notches);
    input.mi.dwFlags = MOUSEEVENTF_WHEEL;
    SendInput(1, &input, sizeof input);  // failure ignored: the next frame shows no movement
}

// The pointer parked over the target and the pill, for the host's callbacks.
struct Session {
    CaptureTarget target;
    std::optional<POINT> pointer;
    std::unique_ptr<ScrollPill> pill;
};

ScrollHost windows_scroll_host(Session& session) {
    ScrollHost host;
    host.park_pointer = [&session] {
        POINT at{};
        if (GetCursorPos(&at)) session.pointer = at;
        const ScreenPoint centre = target_centre(session.target);
        SetCursorPos(centre.x, centre.y);
    };
    host.show_pill = [&session](std::u16string_view text) -> Status {
        Result<std::unique_ptr<ScrollPill>> pill = ScrollPill::show(pill_monitor(session.target), text);
        if (!pill) return fail(std::move(pill).error());
        session.pill = std::move(*pill);
        return {};
    };
    host.set_pill_text = [&session](std::u16string_view text) {
        if (session.pill) session.pill->set_text(text);
    };
    host.finish = [&session] {
        if (session.pill) session.pill->destroy_window();
        if (session.pointer) SetCursorPos(session.pointer->x, session.pointer->y);
        session.pill.reset();  // the font
        pump_messages();
    };
    host.grab = [&session] { return grab_scroll_frame(session.target); };
    host.wheel = send_wheel;
    host.sleep = [](std::chrono::milliseconds ms) { Sleep(DWORD(ms.count())); };
    host.pump = pump_messages;
    host.now = monotonic_now;
    // The key's state as well: it shows Esc held since before the pill took it, and
    // is all there is when another program holds Esc.
    host.escape_pressed = [&session] {
        if (session.pill && session.pill->escape_pressed()) return true;
        return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
    };
    host.print_line = [](std::string_view line) { write_stderr_line(line); };
    host.debug = scroll_debug_enabled();
    return host;
}

}  // namespace

Result<RasterImage> grab_scroll_frame(const CaptureTarget& target) {
    if (!is_region(target)) return capture_window(WindowHandle(target.handle));
    Result<RasterImage> shot = capture_monitor(MonitorHandle(target.handle));
    if (!shot) return shot;
    const Rect monitor = monitor_rect(reinterpret_cast<HMONITOR>(target.handle), false);
    return crop_shot(*shot, region_crop(target.rect, monitor, shot->width, shot->height));
}

Result<RasterImage> run_scroll_capture(const CaptureTarget& target) {
    Session session{.target = target, .pointer = std::nullopt, .pill = nullptr};
    return run_scroll_capture(windows_scroll_host(session));
}
