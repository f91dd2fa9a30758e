// The overlay on the real (Wine) desktop: it opens over a test window, xdotool
// focuses it and presses keys or drags, and the result is checked against what
// the test window painted. A screenshot of the open overlay is kept in the build
// tree (test-artifacts/).
#include "workflow/overlay/overlay.h"

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "core/base/winapi_handles.h"
#include "core/theme/theme.h"
#include "support/desktop_win.h"
#include "support/painted_window_win.h"
#include "support/process_win.h"
#include "workflow/overlay/shade.h"

namespace {

using namespace std::chrono_literals;

const PaintedWindowOptions target_options{
    .title = L"zandroval test target",
    .rect = {300, 220, 540, 420},
};

HWND wait_for_overlay(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (HWND w = FindWindowW(L"zandroval_overlay", nullptr)) return w;
        Sleep(20);
    }
    return nullptr;
}

COLORREF screen_pixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return c;
}

COLORREF dimmed(COLORREF c) {
    const ShadeTable t = make_shade_table(overlay_dim_factor);
    return RGB(t[GetRValue(c)], t[GetGValue(c)], t[GetBValue(c)]);
}

// Polls the screen until a point shows a colour.
bool wait_for_pixel(int x, int y, COLORREF want, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (screen_pixel(x, y) == want) return true;
        Sleep(20);
    }
    return false;
}

// Runs the overlay on this thread while `drive` works on another, once the
// overlay window exists, has painted and has the X focus. Should the driver fail
// to close the overlay, it is closed from outside so the test ends.
struct DrivenRun {
    Result<std::optional<OverlayResult>> result = std::optional<OverlayResult>();
    bool overlay_seen = false;
};

DrivenRun drive_overlay(const std::function<void()>& drive) {
    DrivenRun run;
    std::thread driver([&] {
        HWND overlay = wait_for_overlay(15s);
        if (overlay == nullptr) return;
        run.overlay_seen = true;
        // Painted once the toolbar's panel shows near the top centre.
        wait_for_pixel(GetSystemMetrics(SM_CXSCREEN) / 2, 30, COLORREF(current_palette().panel), 10s);
        EXPECT_TRUE(focus_when_shown(L"zandroval_overlay", L"^zandroval overlay$"));
        drive();
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (IsWindow(overlay) && std::chrono::steady_clock::now() < deadline) Sleep(20);
        if (IsWindow(overlay)) PostMessageW(overlay, WM_CLOSE, 0, 0);
    });
    run.result = run_overlay();
    driver.join();
    return run;
}

// The still image a driven run chose; null, with the reason as a failure, when the
// overlay was not seen or chose anything else.
const RasterImage* chosen_image(const DrivenRun& run) {
    if (!run.overlay_seen) ADD_FAILURE() << "no overlay";
    else if (!run.result) ADD_FAILURE() << one_line(run.result.error());
    else if (!run.result->has_value()) ADD_FAILURE() << "cancelled";
    else if (auto* image = std::get_if<OverlaySelection::Image>(&(*run.result)->selection.value)) return &image->image;
    else ADD_FAILURE() << "not an image";
    return nullptr;
}

void expect_pixel(const RasterImage& image, int x, int y, COLORREF colour) {
    const std::uint8_t* p = image.row(std::uint32_t(y)) + std::size_t(x) * 4;
    EXPECT_EQ(RGB(p[0], p[1], p[2]), colour) << "at " << x << "," << y;
    EXPECT_EQ(p[3], 255) << "at " << x << "," << y;
}

class OverlayDesktop : public testing::Test {
protected:
    void SetUp() override {
        // This thread needs its message queue before anyone posts to it.
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        ASSERT_NE(target.hwnd(), nullptr);
        ASSERT_TRUE(target.wait_until_on_screen());
    }
    PaintedWindow target{target_options};
};

struct Screenshot {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    COLORREF at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// Photographs the X screen into the build tree and reads the picture back.
std::optional<Screenshot> take_screenshot(const std::string& name) {
    const std::wstring path = wine_path((artifacts_dir() + "/" + name).c_str());
    DeleteFileW(path.c_str());
    if (!save_screenshot(name)) return std::nullopt;
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(std::string(path.begin(), path.end()).c_str(), &w, &h, &channels, 4);
    if (data == nullptr) return std::nullopt;
    Screenshot shot{w, h, {}};
    for (std::size_t i = 0; i < std::size_t(w) * std::size_t(h); ++i)
        shot.pixels.push_back(RGB(data[i * 4], data[i * 4 + 1], data[i * 4 + 2]));
    stbi_image_free(data);
    return shot;
}

}  // namespace

// F closes the overlay with the screen under the cursor: the frozen picture, not
// the dimmed one. A hotkey that arrives meanwhile is dropped. The open overlay is
// photographed twice: with the monitor hovered (bright, in an accent frame), and
// after R (region mode: nothing hovered, all dimmed, "Region" active).
TEST_F(OverlayDesktop, ScreenKeyGivesTheFrozenScreen) {
    SetCursorPos(20, 700);
    const DWORD test_thread = GetCurrentThreadId();
    const RECT& r = target.options().rect;
    const Palette palette = current_palette();
    std::optional<Screenshot> hovered, region;
    bool dimmed_seen = false;
    DrivenRun run = drive_overlay([&] {
        PostThreadMessageW(test_thread, WM_HOTKEY, 2, 0);
        xdotool({L"mousemove", L"20", L"700"});
        wait_for_pixel(0, 0, COLORREF(palette.accent), 5s);
        hovered = take_screenshot("overlay-open.png");
        xdotool({L"key", L"r"});
        dimmed_seen = wait_for_pixel(r.left + 10, r.top + 10, dimmed(target.colour_at(10, 10)), 5s);
        region = take_screenshot("overlay-region-mode.png");
        xdotool({L"key", L"f"});
    });
    ASSERT_TRUE(run.overlay_seen);
    ASSERT_TRUE(run.result) << one_line(run.result.error());
    ASSERT_TRUE(run.result->has_value());
    const OverlayResult& result = **run.result;
    EXPECT_EQ(result.monitor, from_hmonitor(MonitorFromPoint(POINT{20, 700}, MONITOR_DEFAULTTONEAREST)));
    const auto* image = std::get_if<OverlaySelection::Image>(&result.selection.value);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->image.width, std::uint32_t(GetSystemMetrics(SM_CXSCREEN)));
    EXPECT_EQ(image->image.height, std::uint32_t(GetSystemMetrics(SM_CYSCREEN)));
    for (int y = 0; y < r.bottom - r.top; y += 7)
        for (int x = 0; x < r.right - r.left; x += 7)
            expect_pixel(image->image, r.left + x, r.top + y, target.colour_at(x, y));

    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_HOTKEY, WM_HOTKEY, PM_REMOVE)) << "the hotkey was not dropped";

    ASSERT_TRUE(hovered);
    EXPECT_EQ(hovered->at(0, 0), COLORREF(palette.accent));
    EXPECT_EQ(hovered->at(1, 400), COLORREF(palette.accent));
    EXPECT_EQ(hovered->at(r.left + 10, r.top + 10), target.colour_at(10, 10));
    EXPECT_EQ(hovered->at(hovered->width / 2, 30), COLORREF(palette.panel));
    ASSERT_TRUE(region);
    EXPECT_TRUE(dimmed_seen);
    EXPECT_EQ(region->at(r.left + 10, r.top + 10), dimmed(target.colour_at(10, 10)));
    EXPECT_EQ(region->at(r.right - 10, r.bottom - 10), dimmed(target.colour_at(230, 190)));
    EXPECT_NE(region->at(0, 0), COLORREF(palette.accent));
    EXPECT_EQ(region->at(region->width / 2, 30), COLORREF(palette.panel));
}

TEST_F(OverlayDesktop, EscapeCancels) {
    DrivenRun run = drive_overlay([] { xdotool({L"key", L"Escape"}); });
    ASSERT_TRUE(run.overlay_seen);
    ASSERT_TRUE(run.result) << one_line(run.result.error());
    EXPECT_FALSE(run.result->has_value());
    EXPECT_EQ(FindWindowW(L"zandroval_overlay", nullptr), nullptr);
}

// The window destroyed from outside is a cancel too. A quit request meant for an
// outer loop ends the overlay without a choice and is passed on outward.
TEST_F(OverlayDesktop, ClosedFromOutsideIsCancelled) {
    DrivenRun closed = drive_overlay([] { PostMessageW(FindWindowW(L"zandroval_overlay", nullptr), WM_CLOSE, 0, 0); });
    ASSERT_TRUE(closed.overlay_seen);
    ASSERT_TRUE(closed.result) << one_line(closed.result.error());
    EXPECT_FALSE(closed.result->has_value());
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the overlay's own quit leaked";

    const DWORD test_thread = GetCurrentThreadId();
    DrivenRun quit = drive_overlay([&] { PostThreadMessageW(test_thread, WM_QUIT, 7, 0); });
    ASSERT_TRUE(quit.overlay_seen);
    ASSERT_TRUE(quit.result) << one_line(quit.result.error());
    EXPECT_FALSE(quit.result->has_value());
    EXPECT_EQ(FindWindowW(L"zandroval_overlay", nullptr), nullptr);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// A drag across the test window's four quadrants gives exactly those pixels.
// Mid-drag the overlay is photographed: the rectangle bright in a white frame,
// the size label beside the pointer, no toolbar.
TEST_F(OverlayDesktop, DraggedRegionGivesItsPixels) {
    const Palette palette = current_palette();
    std::optional<Screenshot> dragging;
    DrivenRun run = drive_overlay([&] {
        xdotool({L"mousemove", L"360", L"270", L"mousedown", L"1", L"mousemove", L"400", L"300", L"mousemove", L"480",
                 L"370"});
        wait_for_pixel(360, 270, RGB(255, 255, 255), 5s);
        dragging = take_screenshot("overlay-dragging.png");
        xdotool({L"mouseup", L"1"});
    });
    const RasterImage* image = chosen_image(run);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, 120u);
    ASSERT_EQ(image->height, 100u);
    // (360, 270) is (60, 50) in the window: its top-left quadrant ends at (120, 100).
    for (int y = 0; y < 100; y += 9)
        for (int x = 0; x < 120; x += 9) expect_pixel(*image, x, y, target.colour_at(60 + x, 50 + y));
    expect_pixel(*image, 119, 99, target.colour_at(179, 149));

    ASSERT_TRUE(dragging);
    EXPECT_EQ(dragging->at(360, 270), RGB(255, 255, 255));
    EXPECT_EQ(dragging->at(479, 369), RGB(255, 255, 255));
    EXPECT_EQ(dragging->at(361, 271), target.colour_at(61, 51));
    EXPECT_EQ(dragging->at(359, 271), dimmed(target.colour_at(59, 51)));
    // The label's opaque panel starts 14 px right of and below the pointer.
    EXPECT_EQ(dragging->at(480 + 15, 370 + 15), COLORREF(palette.panel));
    EXPECT_NE(dragging->at(dragging->width / 2, 30), COLORREF(palette.panel));
}

// The pointer stops on the screen's last column and row; a drag to that corner takes
// them in. Photographed mid-drag: the label stays on the screen.
TEST_F(OverlayDesktop, ADragToTheScreensCornerTakesItsLastColumnAndRow) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    const std::wstring right = std::to_wstring(width - 1), bottom = std::to_wstring(height - 1);
    const std::wstring left = std::to_wstring(width - 280), top = std::to_wstring(height - 200);
    DrivenRun run = drive_overlay([&] {
        xdotool({L"mousemove", left, top, L"mousedown", L"1", L"mousemove", std::to_wstring(width - 200),
                 std::to_wstring(height - 100), L"mousemove", right, bottom});
        wait_for_pixel(width - 280, height - 200, RGB(255, 255, 255), 5s);
        take_screenshot("overlay-drag-to-corner.png");
        xdotool({L"mouseup", L"1"});
    });
    const RasterImage* image = chosen_image(run);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 280u);
    EXPECT_EQ(image->height, 200u);
}

// A long drag ends in the screen's corner with a wide label (" 1180 × 700 "): it
// is kept inside by its measured width, so its trailing space still shows at the
// screen's right edge. A label cut by the edge would have text there.
TEST_F(OverlayDesktop, TheSizeLabelStaysWholeAtTheScreensEdge) {
    const Palette palette = current_palette();
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    std::optional<Screenshot> dragging;
    DrivenRun run = drive_overlay([&] {
        xdotool({L"mousemove", L"100", L"100", L"mousedown", L"1", L"mousemove", L"600", L"400", L"mousemove",
                 std::to_wstring(width - 1), std::to_wstring(height - 1)});
        wait_for_pixel(100, 100, RGB(255, 255, 255), 5s);
        wait_for_pixel(width - 1, height - 1, COLORREF(palette.panel), 5s);
        dragging = take_screenshot("overlay-label-at-edge.png");
        xdotool({L"mouseup", L"1"});
    });
    ASSERT_NE(chosen_image(run), nullptr);
    ASSERT_TRUE(dragging);
    // The label's rows: from the bottom up while the last column is the panel's.
    int top = height - 1;
    while (top > 0 && dragging->at(width - 1, top - 1) == COLORREF(palette.panel)) --top;
    EXPECT_GE(height - top, 10) << "no label at the bottom right";
    // Its last three columns are the trailing space: panel only, no text.
    for (int y = top; y < height; ++y)
        for (int x = width - 3; x < width; ++x)
            EXPECT_EQ(dragging->at(x, y), COLORREF(palette.panel)) << "at " << x << "," << y;
    // Digits have no descenders: the label's bottom row is panel from end to end,
    // and wider than the fixed 90 px the edge allowed before.
    int left = width - 1;
    while (left > 0 && dragging->at(left - 1, height - 2) == COLORREF(palette.panel)) --left;
    EXPECT_GT(width - left, 90);
}

// A click on another program's window selects it live. Wine has no compositor
// (the frame-bounds query answers "not implemented"), so its window rectangle
// stands in; without that the window would not be a target at all.
TEST_F(OverlayDesktop, ClickOnAnotherProgramsWindowSelectsIt) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    std::wstring command = L"notepad.exe";
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    HWND notepad = nullptr;
    RECT rect{};
    for (int i = 0; i < 500 && notepad == nullptr; ++i) {
        HWND found = FindWindowW(L"Notepad", nullptr);
        if (found != nullptr && IsWindowVisible(found) && GetWindowRect(found, &rect)) notepad = found;
        else Sleep(20);
    }
    if (notepad != nullptr) {
        // Somewhere the test window does not cover.
        MoveWindow(notepad, 700, 300, 400, 300, TRUE);
        Sleep(300);
        GetWindowRect(notepad, &rect);
    }
    std::optional<OverlayResult> chosen;
    if (notepad != nullptr) {
        const int x = (rect.left + rect.right) / 2, y = (rect.top + rect.bottom) / 2;
        DrivenRun run = drive_overlay([&] {
            xdotool({L"mousemove", std::to_wstring(x), std::to_wstring(y), L"click", L"1"});
        });
        EXPECT_TRUE(run.overlay_seen);
        if (run.result) chosen = std::move(*run.result);
    }
    TerminateProcess(info.hProcess, 0);
    WaitForSingleObject(info.hProcess, 5000);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);

    ASSERT_NE(notepad, nullptr) << "notepad did not open";
    ASSERT_TRUE(chosen);
    const auto* window = std::get_if<OverlaySelection::Window>(&chosen->selection.value);
    ASSERT_NE(window, nullptr) << "variant " << chosen->selection.value.index();
    EXPECT_EQ(window->window, from_hwnd(notepad));
}
