// A pin window that cannot be created: show_pin reports it and the pin's state is
// released exactly once, whether the creation failed before WM_NCCREATE (the opener
// releases it) or after (the failed creation's WM_NCDESTROY does). The failures are
// made by a class of the pin's name, registered first, whose procedure refuses one
// creation message and hands everything else to the pin's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "core/base/winapi_handles.h"
#include "workflow/pin/list.h"
#include "workflow/pin/pin.h"
#include "workflow/pin/pin_win.h"

namespace {

// What the refusing procedure saw, in order.
std::vector<UINT> seen;
UINT refused_message = 0;
DWORD error_on_refusal = 0;

LRESULT CALLBACK refusing_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE || message == WM_CREATE || message == WM_NCDESTROY) seen.push_back(message);
    if (message == refused_message) {
        SetLastError(error_on_refusal);
        return message == WM_CREATE ? -1 : FALSE;
    }
    return pin_window_proc(window, message, wparam, lparam);
}

RasterImage capture() { return blank_raster(300, 200); }

MonitorHandle primary_monitor() { return from_hmonitor(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY)); }

class PinCreationFailure : public ::testing::Test {
protected:
    void SetUp() override {
        seen.clear();
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = refusing_proc;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = pin_class_name;
        ASSERT_NE(RegisterClassW(&window_class), 0) << GetLastError();
        states_before = live_pin_states();
    }
    void TearDown() override { UnregisterClassW(pin_class_name, GetModuleHandleW(nullptr)); }

    Status refuse(UINT message, DWORD error) {
        refused_message = message;
        error_on_refusal = error;
        return show_pin(capture(), primary_monitor());
    }

    std::size_t states_before = 0;
};

}  // namespace

TEST_F(PinCreationFailure, AfterNcCreateTheWindowReleasesTheState) {
    const Status shown = refuse(WM_CREATE, ERROR_NOT_ENOUGH_MEMORY);
    ASSERT_FALSE(shown);
    // The pin's procedure took the state at WM_NCCREATE and released it at WM_NCDESTROY.
    EXPECT_EQ(seen, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_NCDESTROY}));
    EXPECT_EQ(live_pin_states(), states_before);
    EXPECT_TRUE(pin_windows().empty());
    EXPECT_EQ(shown.error().outermost(), "create pin window");
    EXPECT_EQ(shown.error().code_kind, ErrorCodeKind::Win32);
    EXPECT_EQ(shown.error().code, ERROR_NOT_ENOUGH_MEMORY);
}

TEST_F(PinCreationFailure, BeforeNcCreateTheOpenerReleasesTheState) {
    const Status shown = refuse(WM_NCCREATE, ERROR_ACCESS_DENIED);
    ASSERT_FALSE(shown);
    EXPECT_EQ(seen.front(), UINT(WM_NCCREATE));
    EXPECT_EQ(live_pin_states(), states_before);
    EXPECT_TRUE(pin_windows().empty());
    EXPECT_EQ(shown.error().code, ERROR_ACCESS_DENIED);
}

// No code from the system: a text of our own rather than an older code or success.
TEST_F(PinCreationFailure, WithoutACodeSaysSo) {
    const Status shown = refuse(WM_CREATE, 0);
    ASSERT_FALSE(shown);
    EXPECT_EQ(one_line(shown.error()), "create pin window failed");
    EXPECT_EQ(live_pin_states(), states_before);
}

// An empty capture is refused before any window exists.
TEST(Pin, EmptyCaptureIsAnError) {
    const std::size_t before = live_pin_states();
    const Status shown = show_pin(blank_raster(0, 0), primary_monitor());
    ASSERT_FALSE(shown);
    EXPECT_EQ(one_line(shown.error()), "nothing to pin: the capture is empty");
    EXPECT_EQ(live_pin_states(), before);
    EXPECT_TRUE(pin_windows().empty());
}
