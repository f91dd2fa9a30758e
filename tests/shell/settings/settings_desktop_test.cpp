// End to end: "--settings" of the real zandroval.exe driven with xdotool clicks on the
// Xvfb display, and the settings window opened twice inside this process. These
// tests share the prefix's config.json, its Run key and the theme value.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/base/dib_win.h"
#include "core/base/dpi_win.h"
#include "core/base/raster.h"
#include "core/base/winapi.h"
#include "core/config/config.h"
#include "core/output/output.h"
#include "core/output/png.h"
#include "core/theme/theme.h"
#include "shell/settings/settings.h"
#include "support/desktop_win.h"
#include "support/process_win.h"
#include "support/running_process_win.h"

namespace {

using namespace std::chrono_literals;

constexpr wchar_t run_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t personalize_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit = 15s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

HWND find_settings_window() { return FindWindowW(L"zandroval_settings", L"Zandroval settings"); }

// A left click at a client point of the window, through the X server.
void click(HWND window, int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    ProcessResult r = xdotool({L"mousemove", std::to_wstring(p.x), std::to_wstring(p.y), L"click", L"1"});
    ASSERT_EQ(r.exit_code, 0u) << r.stderr_text;
}

// The window's client area as the screen shows it.
RasterImage grab_client(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const int w = client.right, h = client.bottom;
    RasterImage image = blank_raster(std::uint32_t(w), std::uint32_t(h));
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    const BITMAPINFO info = top_down_dib_info(w, h);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY);
    // BGRA (alpha undefined) to opaque RGBA.
    const auto* src = static_cast<const std::uint8_t*>(bits);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = src[i + 2];
        image.pixels[i + 1] = src[i + 1];
        image.pixels[i + 2] = src[i];
        image.pixels[i + 3] = 255;
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return image;
}

// The pixel as a COLORREF (0x00BBGGRR), as the palettes give colours.
std::uint32_t colour_at(const RasterImage& image, int x, int y) {
    const std::uint8_t* p = image.row(std::uint32_t(y)) + std::size_t(x) * 4;
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

bool window_shows(HWND window, int x, int y, std::uint32_t colour) {
    RasterImage image = grab_client(window);
    return !image.empty() && colour_at(image, x, y) == colour;
}

// Waits for the window to show the colour at a client point; reports what it shows.
void expect_shows(HWND window, int x, int y, std::uint32_t colour) {
    if (wait_until([&] { return window_shows(window, x, y, colour); })) return;
    RasterImage image = grab_client(window);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(colour_at(image, x, y), colour) << "at " << x << "," << y;
}

// Test artifacts live in the build tree: <build>\test-artifacts.
void keep_artifact(const RasterImage& image, const std::u16string& name) {
    std::wstring exe = zandroval_exe();
    std::wstring build = exe.substr(0, exe.find_last_of(L'\\'));
    build = build.substr(0, build.find_last_of(L'\\'));
    std::u16string folder = to_u16(build) + u"\\test-artifacts";
    ASSERT_TRUE(create_folder_all(folder));
    ASSERT_TRUE(write_png_file(folder + u"\\" + name, image));
}

void set_dword(const wchar_t* key_path, const wchar_t* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key_path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
}
void delete_value(const wchar_t* key_path, const wchar_t* name) {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key_path, name);
}
// The Run value "Zandroval" as text, or nothing when absent or not REG_SZ.
std::optional<std::wstring> run_value() {
    wchar_t data[1024] = {};
    DWORD size = sizeof(data) - sizeof(wchar_t), type = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, run_key, L"Zandroval", RRF_RT_ANY, &type, data, &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    return std::wstring(data);
}

void remove_config() {
    if (auto path = config_path()) DeleteFileW(to_wide(*path).c_str());
}

// A registry value of HKCU as it was, put back when the test ends.
struct SavedValue {
    const wchar_t* key;
    const wchar_t* name;
    std::optional<std::pair<DWORD, std::vector<std::uint8_t>>> value;
    SavedValue(const wchar_t* key_path, const wchar_t* value_name) : key(key_path), name(value_name) {
        DWORD type = 0, size = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size) !=
            ERROR_SUCCESS)
            return;
        std::vector<std::uint8_t> bytes(size);
        if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &type, bytes.data(), &size) ==
            ERROR_SUCCESS) {
            bytes.resize(size);
            value.emplace(type, std::move(bytes));
        }
    }
    void restore() const {
        if (!value) delete_value(key, name);
        else
            RegSetKeyValueW(HKEY_CURRENT_USER, key, name, value->first, value->second.data(),
                            DWORD(value->second.size()));
    }
};

// Puts the Run value, the theme value and config.json back as they were.
class SettingsWindow : public ::testing::Test {
protected:
    SavedValue run{run_key, L"Zandroval"};
    SavedValue theme{personalize_key, L"AppsUseLightTheme"};
    std::optional<std::vector<std::uint8_t>> config;  // the file's bytes, when it existed

    void SetUp() override {
        SetEnvironmentVariableW(L"ZANDROVAL_THEME", nullptr);
        delete_value(run_key, L"Zandroval");
        if (auto path = config_path()) {
            std::ifstream in(to_wide(*path).c_str(), std::ios::binary);
            if (in) config.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    void TearDown() override {
        run.restore();
        theme.restore();
        if (!config) remove_config();
        else if (auto path = config_path()) (void)write_file_whole(*path, *config);
    }
};

}  // namespace

TEST_F(SettingsWindow, ClicksAreSavedAtOnceAndWmCloseEndsTheCommand) {
    set_dword(personalize_key, L"AppsUseLightTheme", 0);
    Config initial;
    initial.last_style = 3;
    initial.export_scale = 4;       // selects no export button
    initial.record_audio = "loud";  // selects no audio button
    save_config(initial);

    auto program = RunningProcess::start(zandroval_exe(), {L"--settings"});
    ASSERT_NE(program, nullptr);
    HWND window = nullptr;
    ASSERT_TRUE(wait_until([&] { return (window = find_settings_window()) != nullptr; }, 30s));
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 500);
    EXPECT_EQ(client.bottom, 424);
    LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);

    // Dark background; the 2x and Off buttons start unselected (control fill).
    expect_shows(window, 5, 5, dark_palette.background);
    RasterImage before = grab_client(window);
    EXPECT_EQ(colour_at(before, 86 + 4, 191), dark_palette.control);
    EXPECT_EQ(colour_at(before, 174 + 4, 338), dark_palette.control);

    // A capture saves its style and the balloon flag while the window is open.
    Config meanwhile = load_config();
    meanwhile.last_style = 5;
    meanwhile.onboarded = true;
    save_config(meanwhile);

    click(window, 113, 191);  // 2x
    wait_until([] { return load_config().export_scale == 2; });
    click(window, 287, 338);  // System
    wait_until([] { return load_config().record_audio == "system"; });
    click(window, 200, 304);  // Also save a GIF when recording
    wait_until([] { return load_config().record_gif; });
    Config saved = load_config();
    EXPECT_EQ(saved.export_scale, 2u);
    EXPECT_EQ(saved.record_audio, "system");
    EXPECT_TRUE(saved.record_gif);
    EXPECT_EQ(saved.last_style, 5u);  // each click wrote only its own value
    EXPECT_TRUE(saved.onboarded);

    click(window, 200, 240);  // Start with Windows
    ASSERT_TRUE(wait_until([] { return run_value().has_value(); }));
    std::wstring value = *run_value();
    EXPECT_EQ(value.front(), L'"');
    EXPECT_NE(value.find(L"zandroval.exe\""), std::wstring::npos);

    // The repainted window: 2x, System and the two boxes drawn in the accent colour.
    expect_shows(window, 86 + 4, 191, dark_palette.accent);
    RasterImage after = grab_client(window);
    EXPECT_EQ(colour_at(after, 252 + 4, 338), dark_palette.accent);
    EXPECT_EQ(colour_at(after, 24 + 3, 304), dark_palette.accent);  // GIF box square
    EXPECT_EQ(colour_at(after, 24 + 3, 240), dark_palette.accent);  // Start with Windows
    keep_artifact(after, u"settings-window.png");

    // Switching the system to light mode recolours the open window.
    set_dword(personalize_key, L"AppsUseLightTheme", 1);
    SendMessageTimeoutW(window, WM_SETTINGCHANGE, 0, 0, SMTO_ABORTIFHUNG, 2000, nullptr);
    expect_shows(window, 5, 5, light_palette.background);
    keep_artifact(grab_client(window), u"settings-window-light.png");

    // No window manager, so no close box: WM_CLOSE from here ends the command.
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program->wait_for_exit(15s), std::optional<DWORD>(0)) << program->output();
}

TEST_F(SettingsWindow, OpeningTwiceKeepsOneWindowUntilItCloses) {
    open_settings();
    HWND first = find_settings_window();
    ASSERT_NE(first, nullptr);
    open_settings();
    int count = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM counter) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(w, name, 64);
            if (std::wstring(name) == L"zandroval_settings") ++*reinterpret_cast<int*>(counter);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(find_settings_window(), first);
    EXPECT_TRUE(settings_window_open());

    PostMessageW(first, WM_CLOSE, 0, 0);
    EXPECT_TRUE(wait_until([] {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        return !settings_window_open();
    }));
    EXPECT_FALSE(IsWindow(first));
    // The window posted no quit message.
    MSG quit;
    EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// The window is sized by the frame it has: its client is the layout's size, and it
// is centred by its outer size in the work area under the pointer. Moved to a
// monitor of another DPI (the message sent here as the system sends it; Wine has one
// DPI), it goes where the system suggests and keeps that client, and it answers the
// size it will have there before the move.
TEST_F(SettingsWindow, ClientIsTheLayoutsSizeAlsoAfterADpiChange) {
    open_settings();
    HWND window = find_settings_window();
    ASSERT_NE(window, nullptr);
    const float scale = float(system_dpi()) / 96.0f;
    const LONG w = LONG(500 * scale), h = LONG(424 * scale);
    RECT client{}, outer{};
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(client.right, w);
    EXPECT_EQ(client.bottom, h);
    POINT cursor{};
    GetCursorPos(&cursor);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &info));
    const RECT& work = info.rcWork;
    EXPECT_EQ(outer.left, work.left + (work.right - work.left - (outer.right - outer.left)) / 2);
    EXPECT_EQ(outer.top, work.top + (work.bottom - work.top - (outer.bottom - outer.top)) / 2);
    const LONG frame_w = (outer.right - outer.left) - w, frame_h = (outer.bottom - outer.top) - h;

    // Before the move: the same client with the frame grown as the DPI.
    SIZE pending{outer.right - outer.left, outer.bottom - outer.top};
    const UINT dpi = system_dpi() * 3 / 2;
    EXPECT_EQ(SendMessageW(window, 0x02E4 /* WM_GETDPISCALEDSIZE */, MAKEWPARAM(dpi, dpi),
                           reinterpret_cast<LPARAM>(&pending)),
              TRUE);
    EXPECT_EQ(pending.cx, w + frame_w * 3 / 2);
    EXPECT_EQ(pending.cy, h + frame_h * 3 / 2);

    // The move: a suggested rectangle of another size; the client stays.
    RECT suggested{work.left + 40, work.top + 30, work.left + 40 + pending.cx, work.top + 30 + pending.cy};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, suggested.left);
    EXPECT_EQ(outer.top, suggested.top);
    EXPECT_EQ(client.right, w);
    EXPECT_EQ(client.bottom, h);

    DestroyWindow(window);
    EXPECT_FALSE(settings_window_open());
}
