// Window and monitor captures of what the test puts on the screen. Under Wine the
// capture service does not exist, so these run the screen stand-in.
#include "core/capture/capture.h"

#include <gtest/gtest.h>

#include "core/base/winapi_handles.h"
#include "support/painted_window_win.h"

namespace {

// Each pixel is four bytes at x * 4 within row(y), read in R, G, B, A order against the window's
// COLORREF, and alpha must be fully opaque (255); failures print the x,y that broke.
void expect_pixel(const RasterImage& image, std::uint32_t x, std::uint32_t y, COLORREF colour) {
    const std::uint8_t* p = image.row(y) + std::size_t(x) * 4;
    EXPECT_EQ(p[0], GetRValue(colour)) << x << "," << y;
    EXPECT_EQ(p[1], GetGValue(colour)) << x << "," << y;
    EXPECT_EQ(p[2], GetBValue(colour)) << x << "," << y;
    EXPECT_EQ(p[3], 255) << x << "," << y;
}

// Every pixel of the window's area in the image, offset by (ox, oy).
void expect_window_pixels(const RasterImage& image, const PaintedWindow& window, int ox, int oy) {
    // Samples every third pixel in both directions: the 201 x 130 window of the first test gives
    // 67 x 44 = 2948 checks.
    const RECT& r = window.options().rect;
    for (int y = 0; y < r.bottom - r.top; y += 3)
        for (int x = 0; x < r.right - r.left; x += 3) {
            expect_pixel(image, std::uint32_t(ox + x), std::uint32_t(oy + y), window.colour_at(x, y));
            // Stops at the first mismatch so a wrong or missing window reports one pixel instead
            // of thousands.
            if (testing::Test::HasFailure()) return;
        }
}

}  // namespace

TEST(CaptureDesktop, WindowCaptureHoldsTheWindowsPixels) {
    // The rect {140, 90, 341, 220} is 201 wide and 130 high, the sizes the image must have; the
    // odd width keeps rows from being a round number of bytes.
    PaintedWindow window({.title = L"zandroval capture target", .rect = {140, 90, 341, 220}});
    ASSERT_NE(window.hwnd(), nullptr);
    // Capturing before the window is shown and painted could return pixels of whatever was there
    // before.
    ASSERT_TRUE(window.wait_until_on_screen());
    Result<RasterImage> image = capture_window(from_hwnd(window.hwnd()));
    ASSERT_TRUE(image.has_value()) << one_line(image.error());
    EXPECT_EQ(image->width, 201u);
    EXPECT_EQ(image->height, 130u);
    expect_window_pixels(*image, window, 0, 0);
}

TEST(CaptureDesktop, MonitorCaptureHoldsTheWholeMonitor) {
    PaintedWindow window({.title = L"zandroval monitor target", .rect = {400, 300, 520, 380}});
    ASSERT_TRUE(window.wait_until_on_screen());
    HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
    Result<RasterImage> image = capture_monitor(from_hmonitor(monitor));
    ASSERT_TRUE(image.has_value()) << one_line(image.error());
    EXPECT_EQ(image->width, std::uint32_t(info.rcMonitor.right - info.rcMonitor.left));
    EXPECT_EQ(image->height, std::uint32_t(info.rcMonitor.bottom - info.rcMonitor.top));
    // The window's top-left at screen (400, 300) sits at (400 - left, 300 - top) in an image whose
    // origin is the monitor's top-left corner.
    expect_window_pixels(*image, window, 400 - info.rcMonitor.left, 300 - info.rcMonitor.top);
}

// The window is destroyed when the inner scope ends, so gone holds the handle of a closed window,
// and capturing it must fail with a non-empty message.
TEST(CaptureDesktop, ClosedWindowIsAnError) {
    HWND gone = nullptr;
    {
        PaintedWindow window({.title = L"zandroval closing target"});
        gone = window.hwnd();
    }
    Result<RasterImage> image = capture_window(from_hwnd(gone));
    ASSERT_FALSE(image.has_value());
    EXPECT_FALSE(image.error().outermost().empty());
}
