// End to end: the "Recording saved" window opened in this process over fake probe and
// trim services and the platform's file services, driven with xdotool on the Xvfb
// display. It shares the clipboard and the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/base/utf.h"
#include "core/base/winapi.h"
#include "core/base/winapi_handles.h"
#include "core/theme/theme.h"
#include "recording/recdone/recdone.h"
#include "support/desktop_win.h"

namespace {

using namespace std::chrono_literals;

constexpr std::int64_t fake_duration = 654'000'000;  // 65.4 s

// Four solid thumbnails for the strip, half as wide as 16:9 so that the fourth is cut
// at the strip's end: red, green, blue, red (stored BGRA).
const COLORREF thumb_colours[] = {RGB(200, 40, 30), RGB(30, 170, 60), RGB(40, 60, 210)};

Result<RecordingProbe> fake_probe(const std::u16string&, std::uint32_t, std::uint32_t strip_h) {
    RecordingProbe probe;
    probe.duration = fake_duration;
    const std::uint32_t w = strip_h * 8 / 9;
    for (int i = 0; i < 4; ++i) {
        const COLORREF c = thumb_colours[i % 3];
        Thumbnail t{std::vector<std::uint8_t>(std::size_t(w) * strip_h * 4), w, strip_h};
        for (std::size_t i = 0; i < t.pixels.size(); i += 4) {
            t.pixels[i] = GetBValue(c);
            t.pixels[i + 1] = GetGValue(c);
            t.pixels[i + 2] = GetRValue(c);
            t.pixels[i + 3] = 255;
        }
        probe.thumbnails.push_back(std::move(t));
    }
    return probe;
}

struct TrimCall {
    std::u16string destination;
    std::int64_t start = -1, end = -1;
};

// Dispatches this thread's messages (the window lives on them) until the condition
// holds or the time is up.
bool pump_until(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Runs xdotool on another thread while this one keeps the window answering.
void drive(const std::vector<std::wstring>& args) {
    auto run = std::async(std::launch::async, [args] { return xdotool(args); });
    ASSERT_TRUE(pump_until([&] { return run.wait_for(0s) == std::future_status::ready; }, 30s));
    ProcessResult r = run.get();
    ASSERT_EQ(r.exit_code, 0u) << r.stderr_text;
}

POINT to_screen(HWND window, std::int32_t x, std::int32_t y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    return p;
}

std::vector<std::wstring> moved_to(HWND window, std::int32_t x, std::int32_t y) {
    POINT p = to_screen(window, x, y);
    return {L"mousemove", std::to_wstring(p.x), std::to_wstring(p.y)};
}

void click(HWND window, std::int32_t x, std::int32_t y) {
    std::vector<std::wstring> args = moved_to(window, x, y);
    args.insert(args.end(), {L"click", L"1"});
    drive(args);
}

std::pair<std::int32_t, std::int32_t> centre(const RecdoneModel& m, RecdoneAction action) {
    for (const RecdoneButton& b : m.buttons)
        if (b.action == action) return {(b.rect.left + b.rect.right) / 2, (b.rect.top + b.rect.bottom) / 2};
    return {-1, -1};
}

COLORREF screen_pixel(HWND window, std::int32_t x, std::int32_t y) {
    POINT p = to_screen(window, x, y);
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c;
}

bool shows(HWND window, std::int32_t x, std::int32_t y, COLORREF colour) {
    return pump_until([&] { return screen_pixel(window, x, y) == colour; }, 5s);
}

// The file drop on the clipboard, or empty.
std::wstring clipboard_file() {
    std::wstring path;
    if (!OpenClipboard(nullptr)) return path;
    if (HANDLE drop = GetClipboardData(CF_HDROP)) {
        wchar_t buffer[MAX_PATH * 2] = {};
        if (DragQueryFileW(static_cast<HDROP>(drop), 0, buffer, MAX_PATH * 2) > 0) path = buffer;
    }
    CloseClipboard();
    return path;
}

class RecdoneDesktop : public ::testing::Test {
protected:
    std::filesystem::path folder;
    std::u16string mp4;
    std::u16string gif;
    TrimCall trim;
    HWND window = nullptr;

    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / "zandroval-recdone-test";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        mp4 = (folder / "rec 1.mp4").u16string();
        gif = (folder / "rec 1.gif").u16string();
        write_file(mp4, 3 * 1048576 / 2);
        write_file(gif, 100);
    }
    void TearDown() override {
        if (window != nullptr && IsWindow(window)) {
            PostMessageW(window, WM_CLOSE, 0, 0);
            pump_until([&] { return !IsWindow(window); }, 5s);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    static void write_file(const std::u16string& path, std::size_t size) {
        HANDLE f = CreateFileW(to_wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        std::vector<char> bytes(size, 'x');
        DWORD written = 0;
        WriteFile(f, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(f);
    }
    void open() {
        RecdoneServices services = recdone_file_services();
        services.probe = fake_probe;
        services.trim = [this](const std::u16string&, const std::u16string& destination, std::int64_t start,
                               std::int64_t end) -> Status {
            trim = {destination, start, end};
            return {};
        };
        services.open_file = [](const std::u16string&) {};  // no viewer windows left behind
        services.show_in_folder = [](const std::u16string&) {};
        window = to_hwnd(open_recdone_window_with(std::move(services), mp4, gif, 1950, 65,
                                                  from_hmonitor(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY))));
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window, FindWindowW(L"zandroval_recdone", L"Zandroval \u2014 recording"));
        pump_until([] { return false; }, 300ms);  // first paint
    }
    const RecdoneModel& model() const { return *recdone_window_model(from_hwnd(window)); }
};

}  // namespace

// The window as the user sees it: thumbnails across the strip, both handles, the
// buttons; then a handle dragged through the X server, and Save trim with that range.
TEST_F(RecdoneDesktop, ShowsTheStripAndDraggingAHandleTrims) {
    open();
    const Palette palette = current_palette();
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 880);
    EXPECT_EQ(client.bottom, 470);
    const Rect strip = model().strip;
    const std::int32_t mid_y = (strip.top + strip.bottom) / 2;
    const std::int32_t thumb_w = strip.height() * 8 / 9;

    EXPECT_TRUE(shows(window, 5, 5, palette.background));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(shows(window, strip.left + thumb_w * i + thumb_w / 2, mid_y, thumb_colours[i])) << "thumb " << i;
    EXPECT_TRUE(shows(window, strip.right - 4, mid_y - 20, thumb_colours[0]));  // the fourth, cut
    EXPECT_TRUE(shows(window, strip.left, mid_y, palette.accent));              // start handle
    EXPECT_TRUE(shows(window, strip.right - 1, mid_y, palette.accent));         // end handle
    const Rect play = model().buttons[0].rect;
    EXPECT_TRUE(shows(window, play.left + 3, (play.top + play.bottom) / 2, palette.accent));
    const Rect copy = model().buttons[3].rect;
    EXPECT_TRUE(shows(window, copy.left + 3, (copy.top + copy.bottom) / 2, palette.control));
    EXPECT_TRUE(save_screenshot_of("recdone-window.png", window));

    // Drag the start handle from the strip's left edge to its middle.
    const std::int32_t target_x = strip.left + strip.width() / 2;
    std::vector<std::wstring> args = moved_to(window, strip.left + 2, mid_y);
    args.insert(args.end(), {L"mousedown", L"1"});
    for (std::wstring part : moved_to(window, strip.left + 100, mid_y)) args.push_back(part);
    for (std::wstring part : moved_to(window, target_x, mid_y)) args.push_back(part);
    args.insert(args.end(), {L"mouseup", L"1"});
    drive(args);
    ASSERT_TRUE(pump_until([&] { return model().drag == RecdoneDrag::None && model().trim_start > 0; }));
    EXPECT_EQ(model().trim_start, recdone_x_to_time(strip, fake_duration, target_x));
    EXPECT_EQ(model().trim_end, fake_duration);
    EXPECT_TRUE(shows(window, target_x, mid_y, palette.accent));                         // the handle moved there
    EXPECT_NE(screen_pixel(window, strip.left + thumb_w / 2, mid_y), thumb_colours[0]);  // shaded

    auto [sx, sy] = centre(model(), RecdoneAction::SaveTrim);
    click(window, sx, sy);
    ASSERT_TRUE(pump_until([&] { return trim.start >= 0; }));
    EXPECT_EQ(trim.start, model().trim_start);
    EXPECT_EQ(trim.end, fake_duration);
    EXPECT_EQ(trim.destination, (folder / "rec 1-trim.mp4").u16string());
    EXPECT_EQ(model().status, u"saved rec 1-trim.mp4 \u00b7 copied");
    EXPECT_EQ(clipboard_file(), (folder / "rec 1-trim.mp4").wstring());
    pump_until([] { return false; }, 300ms);  // the status painted
    EXPECT_TRUE(save_screenshot("recdone-trimmed.png"));
}

// A handle drag that loses the mouse (WM_CANCELMODE, as a dialog opening sends it,
// makes the default handling release the capture) ends there: the pointer moving on
// with the button still down leaves the range alone.
TEST_F(RecdoneDesktop, ADragEndsWhenTheMouseIsTaken) {
    open();
    const Rect strip = model().strip;
    const std::int32_t mid_y = (strip.top + strip.bottom) / 2;
    std::vector<std::wstring> press = moved_to(window, strip.left + 200, mid_y);
    press.insert(press.end(), {L"mousedown", L"1"});
    drive(press);
    ASSERT_TRUE(pump_until([&] { return model().drag == RecdoneDrag::Start; }, 5s));
    const std::int64_t start = model().trim_start;
    EXPECT_GT(start, 0);
    PostMessageW(window, WM_CANCELMODE, 0, 0);
    EXPECT_TRUE(pump_until([&] { return model().drag == RecdoneDrag::None; }, 5s));
    drive(moved_to(window, strip.left + 400, mid_y));
    pump_until([] { return false; }, 300ms);
    EXPECT_EQ(model().trim_start, start);
    drive({L"mouseup", L"1"});
    EXPECT_EQ(model().trim_start, start);
}

TEST_F(RecdoneDesktop, CopyPutsAFileDropAndDeleteRemovesBothFiles) {
    open();
    auto [cx, cy] = centre(model(), RecdoneAction::Copy);
    click(window, cx, cy);
    EXPECT_TRUE(pump_until([&] { return clipboard_file() == to_wide(mp4); }));

    auto [dx, dy] = centre(model(), RecdoneAction::Delete);
    click(window, dx, dy);
    ASSERT_TRUE(pump_until([&] { return !IsWindow(window); }));
    EXPECT_FALSE(std::filesystem::exists(mp4));
    EXPECT_FALSE(std::filesystem::exists(gif));
}

// A player holding the recording open without share-delete: the window stays and
// says why; once the file is let go, Delete closes it.
TEST_F(RecdoneDesktop, DeleteOfAFileHeldOpenKeepsTheWindow) {
    HANDLE held = CreateFileW(to_wide(mp4).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    open();
    auto [dx, dy] = centre(model(), RecdoneAction::Delete);
    click(window, dx, dy);
    ASSERT_TRUE(pump_until([&] { return model().status.has_value(); }));
    ASSERT_TRUE(IsWindow(window));
    const std::u16string status = *model().status;
    EXPECT_EQ(status.rfind(u"delete failed: ", 0), 0u) << utf16_to_utf8_lossy(status);
    EXPECT_NE(status.find(u"(os error 32)"), std::u16string::npos) << utf16_to_utf8_lossy(status);
    EXPECT_TRUE(std::filesystem::exists(mp4));
    EXPECT_FALSE(std::filesystem::exists(gif));  // the GIF was still deleted
    EXPECT_TRUE(save_screenshot_of("recdone-delete-failed.png", window));

    CloseHandle(held);
    click(window, dx, dy);
    ASSERT_TRUE(pump_until([&] { return !IsWindow(window); }));
    EXPECT_FALSE(std::filesystem::exists(mp4));
}
