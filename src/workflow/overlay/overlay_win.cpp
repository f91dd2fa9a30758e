// run_overlay: freezes the desktop, gathers the targets, opens the overlay window
// over every monitor and runs its nested message loop until the window is gone.
#include <windows.h>
#include <dwmapi.h>

#include <array>
#include <chrono>
#include <memory>
#include <vector>

#include "core/base/clock.h"
#include "core/base/diag.h"
#include "core/base/dpi_win.h"
#include "core/base/paint_win.h"
#include "core/base/winapi.h"
#include "core/base/winapi_handles.h"
#include "core/base/window_win.h"
#include "core/capture/capture.h"
#include "workflow/overlay/overlay.h"
#include "workflow/overlay/window_facts_win.h"
#include "workflow/overlay/window_win.h"

namespace {

// EnumDisplayMonitors callback: data is the caller's vector. Returning TRUE keeps the enumeration
// going past each monitor.
BOOL CALLBACK collect_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // A monitor whose information fails is left out.
    if (GetMonitorInfoW(monitor, &info))
        reinterpret_cast<std::vector<MonitorEntry>*>(data)->push_back(
            MonitorEntry{from_hmonitor(monitor), from_win_rect(info.rcMonitor)});
    return TRUE;
}

// DwmGetWindowAttribute, from the system folder's dwmapi. Without it there is no
// compositor to ask: the same answer as a system that does not implement the call.
HRESULT window_attribute(HWND window, DWORD attribute, void* value, DWORD size) {
    using GetAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
    // Looked up once, on first use. If the lookup gives null, every later call answers E_NOTIMPL.
    static const auto get_attribute = system_function<GetAttributeFn>(L"dwmapi.dll", "DwmGetWindowAttribute");
    if (get_attribute == nullptr) return E_NOTIMPL;
    return get_attribute(window, attribute, value, size);
}

}  // namespace

// The facts the target filter needs. An invisible or minimised window is settled
// by those two alone, so nothing more is asked about it.
WindowFacts window_facts(HWND window) {
    WindowFacts facts;
    facts.window = from_hwnd(window);
    facts.visible = IsWindowVisible(window) != FALSE;
    facts.iconic = IsIconic(window) != FALSE;
    // Only a visible, non-minimised window gets the process, class, title, cloak and bounds
    // queries. Any other window keeps its default values.
    if (facts.visible && !facts.iconic) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        facts.own_process = process == GetCurrentProcessId();
        std::array<wchar_t, 64> name{};
        // A class name longer than the buffer comes back truncated. A length of 0 leaves
        // class_name at its default.
        int length = GetClassNameW(window, name.data(), int(name.size()));
        if (length > 0) facts.class_name = to_u16(std::wstring_view(name.data(), std::size_t(length)));
        // The title length is only read for other processes' windows, the only ones whose title
        // the target filter checks.
        if (!facts.own_process) facts.title_length = GetWindowTextLengthW(window);
        DWORD cloaked = 0;
        if (SUCCEEDED(window_attribute(window, DWMWA_CLOAKED, &cloaked, sizeof(cloaked)))) facts.cloaked = cloaked;
        RECT bounds{};
        // Any failure other than E_NOTIMPL leaves both frame_bounds and window_rect unset, so
        // window_target drops the window.
        HRESULT hr = window_attribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &bounds, sizeof(bounds));
        if (SUCCEEDED(hr)) {
            facts.frame_bounds = from_win_rect(bounds);
        } else if (hr == E_NOTIMPL) {
            // No desktop compositor (as under Wine): the window rectangle stands in.
            facts.frame_bounds_not_implemented = true;
            RECT rect{};
            if (GetWindowRect(window, &rect)) facts.window_rect = from_win_rect(rect);
        }
    }
    return facts;
}

std::vector<MonitorEntry> display_monitors() {
    std::vector<MonitorEntry> monitors;
    EnumDisplayMonitors(nullptr, nullptr, collect_monitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

namespace {

BOOL CALLBACK collect_window_target(HWND window, LPARAM data) {
    reinterpret_cast<std::vector<WindowFacts>*>(data)->push_back(window_facts(window));
    return TRUE;
}

OverlayPoint cursor_position() {
    POINT p{0, 0};
    // A failed GetCursorPos reports (0, 0) instead of leaving an unset point.
    if (!GetCursorPos(&p)) p = POINT{0, 0};
    return OverlayPoint{p.x, p.y};
}

MonitorHandle nearest_monitor(OverlayPoint p) {
    // MONITOR_DEFAULTTONEAREST means a point between or beyond monitors still yields a monitor.
    return from_hmonitor(MonitorFromPoint(POINT{p.x, p.y}, MONITOR_DEFAULTTONEAREST));
}

// Measures the six labels in the toolbar font on the screen DC.
ToolbarLayout measure_toolbar(HDC screen, HFONT font, const Rect& home) {
    std::array<std::int32_t, overlay_button_count> widths{};
    std::int32_t text_height = 0;
    {
        // DT_CALCRECT measures in the DC's current font, so the toolbar font must be selected
        // while the labels are measured.
        SelectedObject with_font(screen, font);
        for (std::size_t i = 0; i < overlay_button_count; ++i) {
            std::wstring label(overlay_button_labels[i].begin(), overlay_button_labels[i].end());
            RECT rect{0, 0, 0, 0};
            // With DT_CALCRECT nothing is drawn: the rect grows to the text's extent, and that
            // gives the label's width and height.
            DrawTextW(screen, label.c_str(), int(label.size()), &rect, DT_CALCRECT | DT_SINGLELINE);
            widths[i] = rect.right - rect.left;
            // The tallest label sets the one text height shared by all buttons.
            text_height = std::max<std::int32_t>(text_height, rect.bottom - rect.top);
        }
    }
    return layout_toolbar(widths, text_height, home);
}

}  // namespace

Result<std::optional<OverlayResult>> run_overlay() { return run_overlay_after_click(std::nullopt); }

Result<std::optional<OverlayResult>> run_overlay_after_click(std::optional<OpeningClick> click) {
    std::vector<MonitorEntry> monitors;
    EnumDisplayMonitors(nullptr, nullptr, collect_monitor, reinterpret_cast<LPARAM>(&monitors));
    const FreezeServices freeze_services{capture_monitor, monotonic_now};
    // The overlay window is only created further down, so it cannot appear in the frozen canvas.
    auto frozen = freeze_desktop(monitors, freeze_services);
    if (!frozen) return fail(std::move(frozen).error());
    // The timings are copied out now because *frozen is moved into the model further down.
    const std::chrono::nanoseconds started = frozen->started;
    const std::chrono::nanoseconds freeze = frozen->freeze;

    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (instance == nullptr) return fail(last_win32_error());
    HCURSOR cross = LoadCursorW(nullptr, IDC_CROSS);
    // The arrow is only loaded if the cross loaded. That way last_win32_error reports whichever
    // load failed first.
    HCURSOR arrow = cross != nullptr ? LoadCursorW(nullptr, IDC_ARROW) : nullptr;
    if (cross == nullptr || arrow == nullptr) return fail(last_win32_error());

    // The state is on the heap and its pointer goes to the window at creation. It stays alive
    // through the whole window loop and is only freed when this function returns.
    auto state = std::make_unique<OverlayState>();
    state->services = OverlayServices{cursor_position, nearest_monitor};
    state->palette = current_palette();
    state->arrow = arrow;
    state->cross = cross;
    state->font = create_ui_font(15, FW_NORMAL);
    // A null click leaves the guard empty, so ignore_press never swallows the first press.
    state->press_guard = PressGuard{click};
    {
        // The screen DC is only needed inside this block, for the shaded copies and the toolbar
        // measurement.
        WindowDc screen(nullptr);
        auto copies = create_shaded_copies(screen.get(), frozen->canvas);
        if (!copies) return fail(std::move(copies).error());
        state->copies = std::move(*copies);

        std::vector<WindowFacts> windows;
        // EnumWindows lists top-level windows from the top of the z-order down. hit_target takes
        // the first match, so the topmost window under the cursor wins.
        EnumWindows(collect_window_target, reinterpret_cast<LPARAM>(&windows));
        auto targets = collect_targets(windows, frozen->layout);

        const OverlayPoint cursor = cursor_position();
        // This converts the cursor to canvas coordinates. With the origin at (-1920, 0), a cursor
        // at (100, 50) becomes (2020, 50).
        const OverlayPoint at{cursor.x - frozen->layout.origin.x, cursor.y - frozen->layout.origin.y};
        ToolbarLayout toolbar =
            measure_toolbar(screen.get(), state->font.get(), home_monitor(frozen->layout.monitors, at));
        state->model = make_overlay_model(std::move(*frozen), std::move(targets), std::move(toolbar));
    }

    register_window_class(instance, {.name = overlay_class_name,
                                     .procedure = overlay_window_proc,
                                     .style = CS_HREDRAW | CS_VREDRAW,
                                     .cursor = cross});
    const OverlayModel& model = state->model;
    eprintln("{}", overlay_ready_line(freeze, monotonic_now() - started));
    // The window covers the whole canvas through the model's origin and size. state.get() is
    // passed as the creation parameter.
    HWND window = create_window(instance,
                                {.ex_style = WS_EX_TOOLWINDOW | WS_EX_TOPMOST,  // off the taskbar, above everything
                                 .class_name = overlay_class_name,
                                 .title = overlay_title,
                                 .style = WS_POPUP | WS_VISIBLE,
                                 .x = model.origin.x,
                                 .y = model.origin.y,
                                 .width = model.width,
                                 .height = model.height},
                                state.get());
    if (window == nullptr) return fail(last_win32_error());
    // The overlay is brought to the foreground so that keyboard input such as Esc reaches it.
    SetForegroundWindow(window);

    // The global hotkeys are dropped while the overlay is open. Without its state the
    // window's WM_DESTROY posts nothing, so a quit meant for an outer loop is passed on.
    if (run_window_loop(window, {.drop_thread_messages = true}))
        state->model.result.reset();  // closed without a choice

    // The monitor is read after the window is gone, at the cursor's final position.
    const MonitorHandle monitor = nearest_monitor(cursor_position());
    // With no result the overlay was cancelled. That is an empty optional, not an error.
    if (!state->model.result) return std::optional<OverlayResult>();
    return std::optional<OverlayResult>(OverlayResult{std::move(*state->model.result), monitor});
}
