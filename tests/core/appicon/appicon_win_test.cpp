/*
 * Checks that the Win32 icon carries exactly the pixels of draw_app_icon_pixels. Each test reads
 * the icon's colour bitmap back as 32-bit top-down rows and compares it byte for byte with the
 * portable drawing. Both the directly drawn icon and app_icon's fallback path are covered, and
 * each icon is destroyed after its check.
 */
#include "core/appicon/appicon_win.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/dib_win.h"

namespace {

// The icon's colour bitmap read back as 32-bit top-down rows.
std::vector<std::uint8_t> icon_pixels(HICON icon, int* width, int* height) {
    ICONINFO info{};
    // An icon that GetIconInfo rejects gives an empty vector and leaves width and height
    // untouched, so the size checks then see 0.
    if (!GetIconInfo(icon, &info)) return {};
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    *width = bitmap.bmWidth;
    *height = bitmap.bmHeight;
    // The pixels are requested in top-down layout so that the row order matches the expected
    // buffer.
    BITMAPINFO header = top_down_dib_info(bitmap.bmWidth, bitmap.bmHeight);
    std::vector<std::uint8_t> pixels(std::size_t(bitmap.bmWidth) * bitmap.bmHeight * 4);
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, info.hbmColor, 0, UINT(bitmap.bmHeight), pixels.data(), &header, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    // GetIconInfo hands the caller its own colour and mask bitmaps, so both are deleted here.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return pixels;
}

TEST(AppIconWin, DrawnIconHoldsThePixels) {
    HICON icon = draw_app_icon();
    ASSERT_NE(icon, nullptr);
    int w = 0, h = 0;
    const auto pixels = icon_pixels(icon, &w, &h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    const auto expected = draw_app_icon_pixels();
    // The four-iterator std::equal also fails when the lengths differ, for example when the
    // readback came back empty.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), pixels.begin(), pixels.end()));
    DestroyIcon(icon);
}

TEST(AppIconWin, WithoutTheResourceTheDrawnIconIsUsed) {
    // This test program carries no icon resource.
    HICON icon = app_icon();
    ASSERT_NE(icon, nullptr);
    int w = 0, h = 0;
    const auto pixels = icon_pixels(icon, &w, &h);
    const auto expected = draw_app_icon_pixels();
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), pixels.begin(), pixels.end()));
    DestroyIcon(icon);
}

}  // namespace
