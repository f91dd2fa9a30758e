// The tweak editor on the screens people have, run by scripts/editor-screens on an
// Xvfb screen of the size and a prefix of the DPI it names (ZANDROVAL_EDITOR_SCREEN
// "1366x728@96"): the window opens at the size its rules give, every control of
// the panel shows whole, and a screenshot of the screen is kept (test-artifacts).
// Run by the ordinary suite, on its own screen, the test skips.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "core/annotate/annotate.h"
#include "core/base/dpi_win.h"
#include "core/base/window_frame_win.h"
#include "core/config/config.h"
#include "core/theme/theme.h"
#include "support/desktop_win.h"
#include "support/painted_window_win.h"
#include "support/process_win.h"
#include "support/running_process_win.h"
#include "workflow/tweak/layout.h"

namespace {

using namespace std::chrono_literals;

COLORREF colorref(RgbBytes c) { return RGB(c.r, c.g, c.b); }

COLORREF swatch_colour(std::uint64_t index) { return colorref(annotation_colours[index < 4 ? index : 3]); }

// Every control is painted whole: the middle of each edge, just inside it, shows the
// control's own fill (the slider: its track), read from the screen.
void expect_every_control_whole(HWND window, float scale) {
    RECT client{};
    GetClientRect(window, &client);
    SCOPED_TRACE("client " + std::to_string(client.right) + " x " + std::to_string(client.bottom));
    const TweakLayout layout = layout_tweak_controls(scale, client.right, client.bottom, 7);
    const Palette palette = dark_palette;
    HDC dc = GetDC(nullptr);
    auto pixel = [&](LONG x, LONG y) {
        POINT p{x, y};
        ClientToScreen(window, &p);
        return GetPixel(dc, p.x, p.y);
    };
    for (std::size_t i = 0; i < layout.controls.size(); ++i) {
        const Control& c = layout.controls[i];
        EXPECT_LE(c.bottom, client.bottom) << "control " << i;
        if (c.kind == TweakCommand::PaddingSlider) {
            const LONG cy = (c.top + c.bottom) / 2;
            const COLORREF at = pixel(c.right - 2, cy);
            EXPECT_TRUE(at == palette.track || at == palette.accent) << "slider at " << cy;
            continue;
        }
        const LONG cx = (c.left + c.right) / 2, cy = (c.top + c.bottom) / 2;
        const LONG inset = 3;
        const POINT points[] = {
            {c.left + inset, cy}, {c.right - 1 - inset, cy}, {cx, c.top + inset}, {cx, c.bottom - 1 - inset}};
        for (const POINT& p : points) {
            const COLORREF at = pixel(p.x, p.y);
            const bool fill = c.kind == TweakCommand::SetColour ? at == swatch_colour(c.index)
                                                                : at == palette.control || at == palette.accent;
            EXPECT_TRUE(fill) << "control " << i << " (kind " << int(c.kind) << ") at " << p.x << "," << p.y
                              << " shows " << std::hex << at;
        }
    }
    ReleaseDC(nullptr, dc);
}

}  // namespace

TEST(TweakEditorScreens, EveryControlShowsWholeOnThisScreen) {
    const char* screen = std::getenv("ZANDROVAL_EDITOR_SCREEN");
    if (screen == nullptr) GTEST_SKIP() << "run by scripts/editor-screens on a screen of its own";
    int want_w = 0, want_h = 0, want_dpi = 0;
    ASSERT_EQ(std::sscanf(screen, "%dx%d@%d", &want_w, &want_h, &want_dpi), 3) << screen;
    const std::string name = "tweak-editor-" + std::to_string(want_w) + "x" + std::to_string(want_h) + "-" +
                             std::to_string(want_dpi) + "dpi";

    // The screen is what was asked for: the work area (no taskbar on Xvfb) and the DPI.
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    ASSERT_EQ(work.right - work.left, want_w);
    ASSERT_EQ(work.bottom - work.top, want_h);
    ASSERT_EQ(system_dpi(), std::uint32_t(want_dpi));
    const float scale = float(want_dpi) / 96.0f;

    save_config(Config{});
    PaintedWindow target({.title = L"Zandroval Tweak Target", .rect = {60, 60, 60 + 400, 60 + 300}, .topmost = false});
    ASSERT_TRUE(target.wait_until_on_screen());
    SetEnvironmentVariableW(L"ZANDROVAL_THEME", L"dark");
    std::unique_ptr<RunningProcess> process =
        RunningProcess::start(zandroval_exe(), {L"--once", L"--window", L"tweak target", L"--tweak"});
    ASSERT_TRUE(process);
    HWND window = nullptr;
    ASSERT_TRUE(wait_until([&] { return (window = FindWindowW(L"zandroval_tweak", nullptr)) != nullptr; }, 60s))
        << process->output();
    ASSERT_TRUE(focus_when_shown(L"zandroval_tweak", L" tweak$")) << process->output();
    ShowWindow(target.hwnd(), SW_HIDE);
    std::this_thread::sleep_for(1500ms);  // the first paint

    // The opening size: the client as high as the panel needs, within the work area
    // less the frame the window has; the outer window inside the work area.
    RECT client{}, outer{};
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    const FrameSize frame = window_frame(window);
    const TweakClientSize expected = tweak_client_size(scale, want_w, want_h, frame.height, 7);
    EXPECT_EQ(client.right, expected.width);
    EXPECT_EQ(client.bottom, expected.height);
    EXPECT_GE(outer.left, work.left);
    EXPECT_GE(outer.top, work.top);
    EXPECT_LE(outer.right, work.right);
    EXPECT_LE(outer.bottom, work.bottom);

    expect_every_control_whole(window, scale);
    EXPECT_TRUE(save_screenshot(name + ".png"));

    // Dragged as small as it goes: 760 units wide, as high as the panel needs with the
    // frame, within the work area (the system holds a resize to the minimum tracking
    // size, which the editor answers).
    SetWindowPos(window, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    std::this_thread::sleep_for(1500ms);
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, LONG(760 * scale));
    EXPECT_EQ(outer.bottom - outer.top,
              std::min<LONG>(tweak_panel_need(scale, 7) + frame.height, work.bottom - work.top));
    expect_every_control_whole(window, scale);
    EXPECT_TRUE(save_screenshot(name + "-minimum.png"));

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(process->wait_for_exit(30s).has_value()) << process->output();
    SetEnvironmentVariableW(L"ZANDROVAL_THEME", nullptr);
}
