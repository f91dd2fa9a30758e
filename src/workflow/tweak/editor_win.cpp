// Opening the tweak editor: its size and place on the monitor, the fonts, the state
// with its first preview, the window, the caret timer, and the loop that turns the
// global hotkeys into re-shoots.
#include "workflow/tweak/editor.h"

#include "core/base/winapi.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/appicon/appicon_win.h"
#include "core/base/dpi_win.h"
#include "core/base/paint_win.h"
#include "core/base/winapi_handles.h"
#include "core/base/window_frame_win.h"
#include "core/base/window_win.h"
#include "core/theme/theme.h"
#include "workflow/tweak/controller.h"
#include "workflow/tweak/layout.h"
#include "workflow/tweak/preview.h"
#include "workflow/tweak/window_win.h"

namespace {

// Makes the state's two fonts at the panel's scale and deletes whichever the state
// holds at the end (the window replaces them when the panel's scale changes).
class TweakFonts {
public:
    explicit TweakFonts(TweakState& state) : state_(state) { make_tweak_fonts(state_); }
    ~TweakFonts() { delete_tweak_fonts(state_); }
    TweakFonts(const TweakFonts&) = delete;
    TweakFonts& operator=(const TweakFonts&) = delete;

private:
    TweakState& state_;
};

}  // namespace

Result<std::optional<OverlayResult>> run_tweak_editor_with(TweakServices services, RasterImage capture,
                                                           std::vector<MatteStyle> styles, std::size_t start_style,
                                                           MonitorHandle monitor) {
    const float scale = ui_scale_from_dpi(system_dpi());
    Result<Rect> work_area = monitor_work_area(to_hmonitor(monitor));
    if (!work_area) return fail(std::move(work_area).error().context("monitor info"));
    const Rect work = *work_area;
    const std::size_t style_count = styles.size();
    // The first size by the frame the system DPI gives; the window measures its own
    // once it exists, and the size follows it.
    const DWORD style = WS_OVERLAPPEDWINDOW;  // shown once sized
    const FrameSize frame = expected_frame(style, WS_EX_APPWINDOW);
    const TweakClientSize client = tweak_client_size(scale, work.width(), work.height(), frame.height, style_count);

    auto editor = std::make_unique<TweakEditor>();
    editor->services = std::move(services);
    editor->state = make_tweak_state(std::move(capture), std::move(styles), start_style, scale, client.width,
                                     client.height, current_palette(), editor->services.now());
    TweakState& state = editor->state;
    TweakLayout layout = layout_tweak_controls(scale, client.width, client.height, state.matte_styles.size());
    state.controls = std::move(layout.controls);
    state.preview_area = layout.preview_area;
    state.slider = layout.slider;
    state.panel_scale = layout.panel_scale;
    // The fonts follow the panel's scale: the window makes them anew when it changes.
    const TweakFonts fonts(state);
    if (Status rendered = render_preview(state, editor->services); !rendered)
        return fail(std::move(rendered).error().context("open the tweak editor"));

    HINSTANCE module = GetModuleHandleW(nullptr);
    if (module == nullptr) return fail(last_win32_error().context("module handle"));
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    if (arrow == nullptr) return fail(last_win32_error().context("load cursor"));
    // The one window that takes double-clicks.
    register_window_class(module, {.name = tweak_window_class,
                                   .procedure = tweak_window_proc,
                                   .style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                                   .cursor = arrow,
                                   .icon = app_icon()});

    auto place = [&](FrameSize measured) {
        const TweakClientSize c = tweak_client_size(scale, work.width(), work.height(), measured.height, style_count);
        return centred_in(work, outer_size(measured, {c.width, c.height}));
    };
    const Rect first = place(frame);
    HWND window = create_window(module,
                                {.ex_style = WS_EX_APPWINDOW,  // an ordinary window with its own taskbar button
                                 .class_name = tweak_window_class,
                                 .title = L"Zandroval \u2014 tweak",
                                 .style = style,
                                 .x = first.left,
                                 .y = first.top,
                                 .width = first.width(),
                                 .height = first.height()},
                                editor.get());
    if (window == nullptr) return fail(last_win32_error().context("create the tweak editor"));
    show_sized_window(window, place);

    const UINT blink = GetCaretBlinkTime();
    if (blink != INFINITE) SetTimer(window, 1, std::clamp<UINT>(blink, 200, 1200), nullptr);
    const Palette palette = current_palette();
    apply_title_bar_theme(from_hwnd(window), palette.background, palette.is_light != 0);
    SetForegroundWindow(window);

    // Either hotkey shoots again from the editor. A quit that was not the editor's own
    // leaves the window standing; destroyed without its state, its WM_DESTROY posts
    // the quit again for the caller's loop.
    run_window_loop(window, {.hotkey_message = tweak_wm_reshoot});
    return std::move(state.outcome);
}
