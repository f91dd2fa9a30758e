#include "core/base/gdi_win.h"

#include <gtest/gtest.h>

namespace {

HWND make_popup() {
    return CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"region test", WS_POPUP, 0, 0, 50, 40, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// The region belongs to exactly one owner: the window when it took it; when the
// window refuses it, it is deleted rather than left behind.
TEST(WindowRegion, OwnedByTheWindowOrDeleted) {
    HWND window = make_popup();
    ASSERT_NE(window, nullptr);
    HRGN taken = CreateRoundRectRgn(0, 0, 50, 40, 16, 16);
    // Once set, the system owns it (Wine keeps a copy and deletes the handle).
    ASSERT_TRUE(give_window_region(window, OwnedGdi<HRGN>(taken)));
    DestroyWindow(window);

    // A window that is gone refuses it: the region must not be left behind.
    HRGN refused = CreateRoundRectRgn(0, 0, 50, 40, 16, 16);
    EXPECT_FALSE(give_window_region(window, OwnedGdi<HRGN>(refused)));
    EXPECT_EQ(GetObjectType(refused), 0u);

    EXPECT_FALSE(give_window_region(window, OwnedGdi<HRGN>()));
}

}  // namespace
