// "Recording saved" on the screens people have, run by scripts/editor-screens on an
// Xvfb screen of the size and a prefix of the DPI it names (ZANDROVAL_EDITOR_SCREEN
// "1366x728@120"): the window opens centred in the work area and within it, every
// button shows whole at the opening size and at the smallest size it can be dragged
// to, and a screenshot of the screen is kept for each (test-artifacts). Run by the
// ordinary suite, on its own screen, the test skips.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/base/dpi_win.h"
#include "core/base/winapi_handles.h"
#include "core/base/window_frame_win.h"
#include "core/theme/theme.h"
#include "recording/recdone/placement.h"
#include "recording/recdone/recdone.h"
#include "support/desktop_win.h"

namespace {

using namespace std::chrono_literals;

// The window lives on this thread's messages.
void pump_for(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        std::this_thread::sleep_for(10ms);
    }
}

// Three grey thumbnails, as a probe of a finished recording gives them.
Result<RecordingProbe> grey_probe(const std::u16string&, std::uint32_t strip_w, std::uint32_t strip_h) {
    RecordingProbe probe;
    probe.duration = 654'000'000;
    const std::uint32_t w = std::max(strip_w / 3, 1u), h = std::max(strip_h, 1u);
    for (int i = 0; i < 3; ++i)
        probe.thumbnails.push_back({std::vector<std::uint8_t>(std::size_t(w) * h * 4, 120), w, h});
    return probe;
}

// Every button is painted whole on the screen: just inside the middle of each edge it
// shows its own fill (Play in accent, the others in the control colour).
void expect_every_button_whole(HWND window, const Rect& work) {
    const RecdoneModel& model = *recdone_window_model(from_hwnd(window));
    RECT client{};
    GetClientRect(window, &client);
    SCOPED_TRACE("client " + std::to_string(client.right) + " x " + std::to_string(client.bottom));
    const Palette palette = current_palette();
    HDC screen = GetDC(nullptr);
    for (std::size_t i = 0; i < model.buttons.size(); ++i) {
        const Rect& r = model.buttons[i].rect;
        EXPECT_LE(r.right, client.right) << "button " << i;
        EXPECT_LE(r.bottom, client.bottom) << "button " << i;
        const COLORREF fill = i == 0 ? palette.accent : palette.control;
        const LONG cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, inset = 3;
        const POINT points[] = {
            {r.left + inset, cy}, {r.right - 1 - inset, cy}, {cx, r.top + inset}, {cx, r.bottom - 1 - inset}};
        for (POINT p : points) {
            ClientToScreen(window, &p);
            EXPECT_GE(p.y, work.top);
            EXPECT_LT(p.y, work.bottom) << "button " << i << " runs off the work area";
            const COLORREF at = GetPixel(screen, p.x, p.y);
            EXPECT_EQ(at, fill) << "button " << i << " at " << p.x << "," << p.y << " shows " << std::hex << at;
        }
    }
    ReleaseDC(nullptr, screen);
}

}  // namespace

TEST(RecdoneScreens, EveryButtonShowsWholeOnThisScreen) {
    const char* screen = std::getenv("ZANDROVAL_EDITOR_SCREEN");
    if (screen == nullptr) GTEST_SKIP() << "run by scripts/editor-screens on a screen of its own";
    int want_w = 0, want_h = 0, want_dpi = 0;
    ASSERT_EQ(std::sscanf(screen, "%dx%d@%d", &want_w, &want_h, &want_dpi), 3) << screen;
    const std::string name = "recording-saved-" + std::to_string(want_w) + "x" + std::to_string(want_h) + "-" +
                             std::to_string(want_dpi) + "dpi";

    // The screen is what was asked for: the work area (no taskbar on Xvfb) and the DPI.
    RECT work_rect{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work_rect, 0));
    ASSERT_EQ(work_rect.right - work_rect.left, want_w);
    ASSERT_EQ(work_rect.bottom - work_rect.top, want_h);
    ASSERT_EQ(system_dpi(), std::uint32_t(want_dpi));
    const Rect work{work_rect.left, work_rect.top, work_rect.right, work_rect.bottom};
    const float scale = float(want_dpi) / 96.0f;

    RecdoneServices services;
    services.probe = grey_probe;
    services.file_size = [](const std::u16string&) { return std::optional<std::uint64_t>(12'345'678); };
    HWND window = to_hwnd(open_recdone_window_with(std::move(services), u"C:\\Videos\\zandroval-20261216-142501.mp4",
                                                   u"C:\\Videos\\zandroval-20261216-142501.gif", 1950, 65,
                                                   from_hmonitor(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY))));
    ASSERT_NE(window, nullptr);
    SetForegroundWindow(window);
    pump_for(1500ms);  // the first paint

    // Centred in the work area with the frame the window has, cut to the work area.
    RECT outer{}, client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    const FrameSize frame = window_frame(window);
    const Rect expected = recdone_window_rect(scale, frame, work);
    EXPECT_EQ((Rect{outer.left, outer.top, outer.right, outer.bottom}), expected)
        << "opens at (" << outer.left << ", " << outer.top << ", " << outer.right << ", " << outer.bottom << "), not ("
        << expected.left << ", " << expected.top << ", " << expected.right << ", " << expected.bottom << ")";
    EXPECT_EQ(client.right, expected.width() - frame.width);
    EXPECT_EQ(client.bottom, expected.height() - frame.height);
    EXPECT_GE(outer.left, work.left);
    EXPECT_GE(outer.top, work.top);
    EXPECT_LE(outer.right, work.right);
    EXPECT_LE(outer.bottom, work.bottom);
    expect_every_button_whole(window, work);
    EXPECT_TRUE(save_screenshot(name + ".png"));

    // Dragged as small as it goes: the system holds a resize to the minimum tracking
    // size, an outer size within the work area.
    SetWindowPos(window, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    pump_for(1000ms);
    GetWindowRect(window, &outer);
    const WindowSize least = recdone_min_track_size(scale, window_frame(window), work);
    EXPECT_EQ(outer.right - outer.left, least.width);
    EXPECT_EQ(outer.bottom - outer.top, least.height);
    expect_every_button_whole(window, work);
    EXPECT_TRUE(save_screenshot(name + "-minimum.png"));

    DestroyWindow(window);
    pump_for(200ms);
}
