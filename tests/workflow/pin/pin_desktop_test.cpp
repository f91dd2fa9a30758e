// End to end: pins opened in this process and driven with xdotool on the Xvfb
// display. The pins live on this thread's messages, which the tests pump while
// xdotool runs on another thread. They share the clipboard and the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/base/winapi_handles.h"
#include "core/output/clipboard.h"
#include "core/theme/theme.h"
#include "support/desktop_win.h"
#include "support/popup_menu_win.h"
#include "workflow/flow/autocopy.h"
#include "workflow/flow/flow.h"
#include "workflow/pin/list.h"
#include "workflow/pin/pin.h"
#include "workflow/pin/pin_win.h"

namespace {

using namespace std::chrono_literals;

// Top-left, top-right, bottom-right, bottom-left.
const COLORREF quadrants[] = {RGB(220, 30, 40), RGB(20, 160, 60), RGB(30, 60, 200), RGB(240, 200, 20)};

// A 300 x 200 capture in four solid quadrants, alpha 0 (a pin shows it opaque).
RasterImage quadrant_capture() {
    RasterImage image = blank_raster(300, 200);
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const bool right = x >= 150, bottom = y >= 100;
            const COLORREF c = quadrants[bottom ? (right ? 2 : 3) : (right ? 1 : 0)];
            std::uint8_t* p = image.row(y) + x * 4;
            p[0] = GetRValue(c);
            p[1] = GetGValue(c);
            p[2] = GetBValue(c);
        }
    return image;
}

bool pump_until(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        MSG msg;
        // No TranslateMessage: the tray loop that serves pins has none.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Runs work on another thread while this one keeps the pins (and their menus)
// answering.
template <class Work>
auto drive(Work work) {
    auto run = std::async(std::launch::async, std::move(work));
    EXPECT_TRUE(pump_until([&] { return run.wait_for(0s) == std::future_status::ready; }, 60s));
    return run.get();
}

std::vector<std::wstring> at(POINT p) { return {L"mousemove", std::to_wstring(p.x), std::to_wstring(p.y)}; }

POINT middle(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

RECT window_rect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

COLORREF screen_pixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return c;
}

bool shows(int x, int y, COLORREF colour) {
    return pump_until([&] { return screen_pixel(x, y) == colour; }, 5s);
}

// Right-clicks at a point, waits for the pin's menu and clicks the item at the
// position; names a screenshot taken with the menu open. Runs off the pins' thread.
// Empty when it worked, else what went wrong.
std::string choose_from_menu(POINT where, UINT position, const std::string& screenshot = "") {
    std::vector<std::wstring> right_click = at(where);
    right_click.insert(right_click.end(), {L"click", L"3"});
    if (xdotool(right_click).exit_code != 0) return "xdotool right click";
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (open_popup_menu() == nullptr) {
        if (std::chrono::steady_clock::now() > deadline) return "no menu opened";
        Sleep(20);
    }
    std::optional<POINT> item;
    while (!(item = popup_menu_item_centre(position))) {
        if (std::chrono::steady_clock::now() > deadline) return "no such menu item";
        Sleep(20);
    }
    if (!screenshot.empty() && !save_screenshot_of(screenshot, open_popup_menu())) return "screenshot";
    std::vector<std::wstring> click = at(*item);
    click.insert(click.end(), {L"click", L"1"});
    if (xdotool(click).exit_code != 0) return "xdotool click";
    while (open_popup_menu() != nullptr) {
        if (std::chrono::steady_clock::now() > deadline + 10s) return "the menu stayed open";
        Sleep(20);
    }
    return "";
}

MonitorHandle primary_monitor() { return from_hmonitor(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY)); }

class PinDesktop : public ::testing::Test {
protected:
    std::size_t states_before = 0;

    void SetUp() override { states_before = live_pin_states(); }
    void TearDown() override {
        for (WindowHandle pin : pin_windows()) DestroyWindow(to_hwnd(pin));
        EXPECT_TRUE(pin_windows().empty());
        EXPECT_EQ(live_pin_states(), states_before);
    }

    // Opens a pin of the quadrant capture with the cursor at (x, y); its window.
    HWND open_pin(int x, int y) {
        SetCursorPos(x, y);
        const std::size_t before = pin_windows().size();
        const Status shown = show_pin(quadrant_capture(), primary_monitor());
        EXPECT_TRUE(shown) << (shown ? "" : one_line(shown.error()));
        const std::vector<WindowHandle> pins = pin_windows();
        if (pins.size() != before + 1) return nullptr;
        HWND pin = to_hwnd(pins.back());
        pump_until([] { return false; }, 300ms);  // first paint
        return pin;
    }
};

}  // namespace

// The pin as the user sees it: topmost, off the taskbar, placed about the cursor,
// the whole window its image inside a 1-px accent border.
TEST_F(PinDesktop, ShowsATopmostBorderedPinAtTheCursor) {
    HWND pin = open_pin(500, 400);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(FindWindowW(pin_class_name, pin_title), pin);
    const LONG_PTR ex_style = GetWindowLongPtrW(pin, GWL_EXSTYLE);
    EXPECT_TRUE(ex_style & WS_EX_TOPMOST);
    EXPECT_TRUE(ex_style & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(IsWindowVisible(pin));
    EXPECT_TRUE(same(window_rect(pin), RECT{349, 360, 651, 562}));
    RECT client{};
    GetClientRect(pin, &client);
    EXPECT_EQ(client.right, 302);  // no frame
    EXPECT_EQ(client.bottom, 202);
    EXPECT_EQ(pin_window_state(from_hwnd(pin))->zoom, 1.0f);

    const COLORREF accent = current_palette().accent;
    for (POINT edge : {POINT{349, 360}, POINT{650, 561}, POINT{500, 360}, POINT{349, 450}})
        EXPECT_TRUE(shows(edge.x, edge.y, accent)) << edge.x << "," << edge.y;
    EXPECT_TRUE(shows(350 + 75, 361 + 50, quadrants[0]));
    EXPECT_TRUE(shows(350 + 225, 361 + 50, quadrants[1]));
    EXPECT_TRUE(shows(350 + 225, 361 + 150, quadrants[2]));
    EXPECT_TRUE(shows(350 + 75, 361 + 150, quadrants[3]));
    EXPECT_TRUE(save_screenshot_of("pin-window.png", pin));
}

TEST_F(PinDesktop, WheelZoomsAboutTheTopLeftCornerAndEscCloses) {
    HWND pin = open_pin(500, 400);
    ASSERT_NE(pin, nullptr);
    const RECT start = window_rect(pin);
    auto wheel = [&](const wchar_t* button) {
        std::vector<std::wstring> args = at(middle(pin));
        args.insert(args.end(), {L"click", button});
        return drive([args] { return xdotool(args).exit_code; });
    };
    ASSERT_EQ(wheel(L"4"), 0u);
    ASSERT_TRUE(pump_until([&] { return window_rect(pin).right != start.right; })) << "the wheel did not reach the pin";
    EXPECT_TRUE(same(window_rect(pin), RECT{start.left, start.top, start.left + 332, start.top + 222}));
    EXPECT_EQ(pin_window_state(from_hwnd(pin))->zoom, 330.0f / 300.0f);               // from the new width
    EXPECT_TRUE(shows(start.left + 331, start.top + 221, current_palette().accent));  // the border moved out
    EXPECT_TRUE(save_screenshot_of("pin-zoomed.png", pin));

    ASSERT_EQ(wheel(L"5"), 0u);
    ASSERT_TRUE(pump_until([&] { return same(window_rect(pin), start); }));

    ASSERT_EQ(drive([] { return xdotool({L"key", L"Escape"}).exit_code; }), 0u);
    EXPECT_TRUE(pump_until([&] { return !IsWindow(pin); }));
    EXPECT_TRUE(pin_windows().empty());
}

TEST_F(PinDesktop, DoubleClickCloses) {
    HWND pin = open_pin(500, 400);
    ASSERT_NE(pin, nullptr);
    std::vector<std::wstring> args = at(middle(pin));
    args.insert(args.end(), {L"click", L"--repeat", L"2", L"--delay", L"60", L"1"});
    ASSERT_EQ(drive([args] { return xdotool(args).exit_code; }), 0u);
    EXPECT_TRUE(pump_until([&] { return !IsWindow(pin); }));
    EXPECT_EQ(live_pin_states(), states_before);
}

// Dragging the bottom edge keeps the aspect (the width follows the height) and
// stops at the minimum size.
TEST_F(PinDesktop, DraggingAnEdgeKeepsTheAspectAndTheMinimum) {
    HWND pin = open_pin(500, 400);
    ASSERT_NE(pin, nullptr);
    const RECT start = window_rect(pin);  // 302 x 202
    const int x = (start.left + start.right) / 2;
    // The edge follows the pointer's movement: pressed 1 px inside it, released at
    // top + 101, the window is 102 tall.
    std::vector<std::wstring> args = at({x, start.bottom - 1});
    args.insert(args.end(), {L"mousedown", L"1"});
    for (int y : {start.bottom - 20, start.top + 120, start.top + 101}) {
        for (const std::wstring& part : at({x, y})) args.push_back(part);
    }
    args.insert(args.end(), {L"mouseup", L"1"});
    ASSERT_EQ(drive([args] { return xdotool(args).exit_code; }), 0u);
    ASSERT_TRUE(pump_until([&] { return window_rect(pin).bottom == start.top + 102; }))
        << window_rect(pin).bottom - window_rect(pin).top;
    const RECT sized = window_rect(pin);
    EXPECT_EQ(sized.left, start.left);
    EXPECT_EQ(sized.right - sized.left, 152);  // trunc(302 / 202 x 102)
    EXPECT_EQ(pin_window_state(from_hwnd(pin))->zoom, 150.0f / 300.0f);

    // Far above the top: the height stops at 40. Pressed after the double-click time.
    pump_until([] { return false; }, std::chrono::milliseconds(GetDoubleClickTime() + 100));
    const int x2 = (sized.left + sized.right) / 2 + 20;
    args = at({x2, sized.bottom - 3});
    args.insert(args.end(), {L"mousedown", L"1"});
    for (int y : {sized.bottom - 20, sized.top - 200}) {
        for (const std::wstring& part : at({x2, y})) args.push_back(part);
    }
    args.insert(args.end(), {L"mouseup", L"1"});
    ASSERT_EQ(drive([args] { return xdotool(args).exit_code; }), 0u);
    ASSERT_TRUE(pump_until([&] { return window_rect(pin).bottom - window_rect(pin).top == 40; }))
        << window_rect(pin).bottom - window_rect(pin).top;
    EXPECT_GE(window_rect(pin).right - window_rect(pin).left, 60);
}

// "Copy image" puts the raw capture on the clipboard as an image without a file,
// through a new clipboard generation: a background copy started before it is skipped.
TEST_F(PinDesktop, CopyImagePutsTheRawCaptureOnTheClipboard) {
    const std::uint64_t older_job = take_clipboard_generation();
    HWND pin = open_pin(500, 400);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(drive([pin] { return choose_from_menu(middle(pin), 0, "pin-menu.png"); }), "");
    EXPECT_TRUE(IsWindow(pin));  // the pin stays

    std::vector<std::uint8_t> dib;
    bool has_file = true;
    ASSERT_TRUE(pump_until([&] {
        if (!OpenClipboard(nullptr)) return false;
        if (HANDLE data = GetClipboardData(CF_DIB)) {
            const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(data));
            dib.assign(bytes, bytes + GlobalSize(data));
            GlobalUnlock(data);
        }
        has_file = IsClipboardFormatAvailable(CF_HDROP) != 0;
        CloseClipboard();
        return !dib.empty();
    }));
    Result<std::vector<std::uint8_t>> expected = dib_block(quadrant_capture());
    ASSERT_TRUE(expected);
    ASSERT_GE(dib.size(), expected->size());
    dib.resize(expected->size());  // the system may round the block up
    EXPECT_EQ(dib, *expected);
    EXPECT_FALSE(has_file);

    Result<bool> late = copy_image_if_current(older_job, blank_raster(4, 4), {}, std::nullopt);
    ASSERT_TRUE(late);
    EXPECT_FALSE(*late);
}

TEST_F(PinDesktop, CloseClosesOnlyThatPin) {
    HWND first = open_pin(300, 300);
    HWND second = open_pin(800, 500);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(drive([second] { return choose_from_menu(middle(second), 1); }), "");
    EXPECT_TRUE(pump_until([&] { return !IsWindow(second); }));
    EXPECT_TRUE(IsWindow(first));
    EXPECT_EQ(pin_windows(), (std::vector<WindowHandle>{from_hwnd(first)}));
}

TEST_F(PinDesktop, CloseAllPinsClosesEveryPin) {
    std::vector<HWND> pins;
    for (POINT p : {POINT{250, 250}, POINT{640, 400}, POINT{1000, 600}}) pins.push_back(open_pin(p.x, p.y));
    for (HWND pin : pins) ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin_windows().size(), 3u);
    EXPECT_EQ(live_pin_states(), states_before + 3);
    EXPECT_TRUE(save_screenshot_of("pin-three.png", pins[1]));

    EXPECT_EQ(drive([pin = pins[1]] { return choose_from_menu(middle(pin), 2); }), "");
    EXPECT_TRUE(pump_until([&] { return !IsWindow(pins[0]) && !IsWindow(pins[1]) && !IsWindow(pins[2]); }));
    EXPECT_TRUE(pin_windows().empty());
    EXPECT_EQ(live_pin_states(), states_before);
}

// The procedure's decoding of what the mouse tests send it: signed screen points
// (a pin left of and above the primary monitor) and the proposed sizing rectangle.
TEST_F(PinDesktop, DecodesSignedPointsAndTheSizingRectangle) {
    HWND pin = open_pin(500, 400);
    ASSERT_NE(pin, nullptr);
    ASSERT_TRUE(SetWindowPos(pin, nullptr, -500, -300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    auto hit = [&](int x, int y) { return SendMessageW(pin, WM_NCHITTEST, 0, MAKELPARAM(x, y)); };
    EXPECT_EQ(hit(-495, -295), HTTOPLEFT);
    EXPECT_EQ(hit(-349, -199), HTCAPTION);
    EXPECT_EQ(hit(-199, -100), HTBOTTOMRIGHT);
    EXPECT_EQ(hit(-300, -99), HTBOTTOM);

    RECT proposed{0, 0, 500, 101};
    EXPECT_EQ(SendMessageW(pin, WM_SIZING, WMSZ_BOTTOM, reinterpret_cast<LPARAM>(&proposed)), TRUE);
    EXPECT_TRUE(same(proposed, RECT{0, 0, 151, 101}));  // trunc(302 / 202 x 101)
    proposed = {0, 0, 151, 900};
    EXPECT_EQ(SendMessageW(pin, WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&proposed)), TRUE);
    EXPECT_TRUE(same(proposed, RECT{0, 0, 151, 101}));

    MINMAXINFO limits{};
    SendMessageW(pin, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, 60);
    EXPECT_EQ(limits.ptMinTrackSize.y, 40);
}

// The after-capture flow's pin choice: P in the picker opens a pin of the raw
// capture, which stays on this thread's loop after the flow has returned.
TEST_F(PinDesktop, ThePickersPinChoiceOpensAPin) {
    SetCursorPos(640, 300);
    auto driver = std::async(std::launch::async, []() -> unsigned long {
        if (!focus_when_shown(L"zandroval_picker", L"pick a matte")) return 1;
        Sleep(700);  // past the picker's deactivation grace
        return xdotool({L"key", L"p"}).exit_code;
    });
    const Status flow =
        run_capture_flow(CaptureSource{CaptureSource::Image{quadrant_capture()}}, primary_monitor(), std::nullopt);
    EXPECT_EQ(driver.get(), 0ul);
    ASSERT_TRUE(flow) << one_line(flow.error());
    ASSERT_EQ(pin_windows().size(), 1u);
    HWND pin = to_hwnd(pin_windows()[0]);
    const PinState* state = pin_window_state(from_hwnd(pin));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(pin_image(*state), [] {
        RasterImage opaque = quadrant_capture();
        for (std::size_t i = 3; i < opaque.pixels.size(); i += 4) opaque.pixels[i] = 255;
        return opaque;
    }());
    EXPECT_TRUE(shows(middle(pin).x - 75, middle(pin).y - 50, quadrants[0]));
    EXPECT_TRUE(save_screenshot_of("pin-from-picker.png", pin));
    EXPECT_TRUE(wait_for_auto_copy_workers(20s));  // the auto-copy stands; let it finish here
}
