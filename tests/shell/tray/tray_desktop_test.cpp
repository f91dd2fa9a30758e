// End to end: the real zandroval.exe started into the tray under Wine on Xvfb,
// driven with xdotool. Every test ends the processes it started by their ids.
#include <windows.h>

#include <knownfolders.h>
#include <commctrl.h>
#include <shellapi.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "core/config/config.h"
#include "support/desktop_win.h"
#include "support/popup_menu_win.h"
#include "support/process_win.h"
#include "support/running_process_win.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string ready_prefix = "zandroval: ready \u2014 PrtScn ";
const wchar_t run_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t keyboard_key[] = L"Control Panel\\Keyboard";
const wchar_t question_caption[] = L"Zandroval \u2014 take over PrintScreen?";

// The menu's rows: seven items and two separators (after the third and the
// seventh item), inside a 3-pixel frame.
enum MenuRow {
    row_capture = 0,
    row_active = 1,
    row_folder = 2,
    row_settings = 4,
    row_autostart = 5,
    row_printscreen = 6,
    row_quit = 8
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::wstring wide_text(std::string_view text) { return std::wstring(text.begin(), text.end()); }

HWND tray_window() { return FindWindowW(L"zandroval_tray", L"Zandroval"); }

HWND visible_window(const wchar_t* window_class, const wchar_t* title) {
    HWND window = FindWindowW(window_class, title);
    return window != nullptr && IsWindowVisible(window) ? window : nullptr;
}

// Wine's notification area is a window of its own; the icon sits at its left.
bool find_icon(POINT& icon) {
    HWND icons = visible_window(nullptr, L"Wine System Tray");
    icon = POINT{10, 10};
    return icons != nullptr && ClientToScreen(icons, &icon);
}

void click_at(int x, int y, int button) {
    xdotool({L"mousemove", std::to_wstring(x), std::to_wstring(y), L"click", std::to_wstring(button)});
}

class Tray : public ::testing::Test {
protected:
    // Starts the program and waits until its tray loop runs: a message sent to the
    // tray window is only answered from the loop, after start-up's last step.
    void start_tray() {
        program = RunningProcess::start(zandroval_exe(), {});
        ASSERT_NE(program, nullptr);
        ASSERT_TRUE(program->wait_for_output(ready_prefix, 30s)) << program->output();
        ASSERT_TRUE(wait_until([] { return tray_window() != nullptr; }, 10s));
        DWORD_PTR answer = 0;
        ASSERT_NE(SendMessageTimeoutW(tray_window(), WM_NULL, 0, 0, SMTO_NORMAL, 20000, &answer), 0);
    }

    // Right-clicks the icon and clicks the menu row; screenshot names a copy of
    // the screen with the menu open.
    void choose_from_menu(int row, const std::string& screenshot = "") {
        POINT icon{};
        ASSERT_TRUE(find_icon(icon));
        click_at(icon.x, icon.y, 3);
        HWND menu = nullptr;
        ASSERT_TRUE(wait_until([&] { return (menu = open_popup_menu()) != nullptr; }, 10s))
            << save_screenshot("tray-menu-missing.png");
        if (!screenshot.empty()) {
            EXPECT_TRUE(save_screenshot_of(screenshot, menu));
        }
        RECT frame{};
        ASSERT_TRUE(GetWindowRect(menu, &frame));
        const int border = 3, separator = 9;
        int item = (frame.bottom - frame.top - 2 * border - 2 * separator) / 7;
        int y = frame.top + border;
        for (int r = 0; r < row; ++r) y += (r == 3 || r == 7) ? separator : item;
        y += item / 2;
        int x = (frame.left + frame.right) / 2;
        click_at(x, y, 1);
        ASSERT_TRUE(wait_until([] { return open_popup_menu() == nullptr; }, 10s));
    }

    void TearDown() override {
        if (program) program->kill();
        program.reset();
        for (HWND box : {FindWindowW(L"#32770", L"Zandroval"), FindWindowW(L"#32770", question_caption)})
            if (box != nullptr) PostMessageW(box, WM_CLOSE, 0, 0);
    }

    std::unique_ptr<RunningProcess> program;
};

void ensure_run_key() {
    HKEY run = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, run_key, 0, nullptr, 0, KEY_READ, nullptr, &run, nullptr) == ERROR_SUCCESS)
        RegCloseKey(run);
}

// The data of the Run value as `reg query` prints it; nullopt when it is absent.
std::optional<std::string> run_value_by_reg() {
    ProcessResult query = run_process(L"C:\\windows\\system32\\reg.exe",
                                      {L"query", std::wstring(L"HKCU\\") + run_key, L"/v", L"Zandroval"}, 20s);
    if (query.exit_code != 0) return std::nullopt;
    std::string text = query.stderr_text;
    size_t type = text.find("REG_SZ");
    if (type == std::string::npos) return "";
    std::string data = text.substr(text.find_first_not_of(' ', type + 6));
    return data.substr(0, data.find_first_of("\r\n"));
}

}  // namespace

TEST_F(Tray, StartsIntoTheTrayAndOnboardsOnce) {
    fs::path folder = known_folder(FOLDERID_RoamingAppData) / "zandroval";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    start_tray();
    EXPECT_NE(program->output().find("zandroval: ready \u2014 PrtScn = capture overlay | Ctrl+Alt+S = active window\n"),
              std::string::npos)
        << program->output();
    // Wine's one layout, US, types nothing for AltGr+S: the hotkey is registered.
    EXPECT_EQ(program->output().find("hotkey: Ctrl+Alt+S left free"), std::string::npos) << program->output();
    std::string first = read_file(folder / "config.json");
    EXPECT_NE(first.find("\"onboarded\": true"), std::string::npos) << first;
    program->kill();

    auto written = fs::last_write_time(folder / "config.json", ignored);
    start_tray();
    EXPECT_EQ(read_file(folder / "config.json"), first);
    EXPECT_EQ(fs::last_write_time(folder / "config.json", ignored), written);
}

TEST_F(Tray, ADamagedSettingsFileIsKeptAndSaidSoOnce) {
    fs::path folder = known_folder(FOLDERID_RoamingAppData) / "zandroval";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    // A save folder written by hand, its backslash not doubled.
    const std::string damaged = "{\n  \"save_dir\": \"D:\\Shots\",\n  \"last_style\": 2\n}";
    std::ofstream(folder / "config.json", std::ios::binary) << damaged;
    const std::string notice =
        "The settings file could not be read. It was kept as config.json.bad, and the defaults are used.\n";
    start_tray();
    ASSERT_TRUE(program->wait_for_output(notice, 10s)) << program->output();
    EXPECT_EQ(read_file(folder / "config.json.bad"), damaged);
    const std::string written = read_file(folder / "config.json");
    EXPECT_NE(written.find("\"onboarded\": true"), std::string::npos) << written;
    EXPECT_NE(written.find("\"save_dir\": null"), std::string::npos) << written;
    std::this_thread::sleep_for(3s);  // Wine's tray draws a balloon 2 s after it is asked for
    EXPECT_TRUE(save_screenshot("tray-damaged-settings-balloon.png"));
    program->kill();

    // Said once: the file is whole again.
    start_tray();
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(program->output().find("The settings file could not be read"), std::string::npos) << program->output();
    EXPECT_EQ(read_file(folder / "config.json.bad"), damaged);
    program->kill();
    fs::remove(folder / "config.json.bad", ignored);
}

TEST_F(Tray, TakenActiveWindowHotkeyEndsStartUp) {
    ASSERT_TRUE(RegisterHotKey(nullptr, 1, MOD_CONTROL | MOD_ALT, 'S'));
    ProcessResult run = run_process(zandroval_exe(), {}, 30s);
    UnregisterHotKey(nullptr, 1);
    EXPECT_EQ(run.exit_code, 1u);
    const std::string head = "Error: Ctrl+Alt+S is already taken by another app\n\nCaused by:\n    ";
    EXPECT_EQ(run.stderr_text.substr(0, head.size()), head) << run.stderr_text;
    EXPECT_TRUE(run.stderr_text.ends_with("(0x80070581)\n")) << run.stderr_text;
    EXPECT_EQ(run.stderr_text.find("zandroval: ready"), std::string::npos);
}

// A second tray finds the first one's claim and says so, not that Ctrl+Alt+S
// is taken; it ends before a window or a question of its own, and with a
// standard error to write to, shows no box.
TEST_F(Tray, SecondTrayIsToldTheFirstRuns) {
    start_tray();
    ProcessResult second = run_process(zandroval_exe(), {}, 30s);
    EXPECT_EQ(second.exit_code, 1u);
    EXPECT_EQ(second.stderr_text, "Error: Zandroval is already running in the tray\n");
    EXPECT_EQ(FindWindowW(L"#32770", question_caption), nullptr);
    EXPECT_EQ(program->wait_for_exit(0ms), std::nullopt) << "the first tray ended";
}

TEST_F(Tray, QuitFromTheMenuRemovesTheIconAndExitsZero) {
    start_tray();
    choose_from_menu(row_quit, "tray-menu.png");
    EXPECT_EQ(program->wait_for_exit(15s), std::optional<DWORD>(0));
    // Without icons Wine hides its tray window.
    EXPECT_TRUE(wait_until([] { return visible_window(nullptr, L"Wine System Tray") == nullptr; }, 5s));
}

TEST_F(Tray, IconComesBackWhenTheTaskbarIsMadeAnew) {
    start_tray();
    ASSERT_NE(visible_window(nullptr, L"Wine System Tray"), nullptr);
    // What an Explorer restart leaves: the shell has forgotten the icon.
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = tray_window();
    data.uID = 1;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    ASSERT_TRUE(wait_until([] { return visible_window(nullptr, L"Wine System Tray") == nullptr; }, 5s));

    PostMessageW(tray_window(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    ASSERT_TRUE(wait_until([] { return visible_window(nullptr, L"Wine System Tray") != nullptr; }, 10s));
    // The icon answers with its menu again: Quit ends the program.
    choose_from_menu(row_quit);
    EXPECT_EQ(program->wait_for_exit(15s), std::optional<DWORD>(0));
}

// Started from the Run key or a shortcut, the program has no standard handles at
// all: start-up must not trip over the missing standard error.
TEST_F(Tray, StartsWithoutAnyStandardHandles) {
    std::wstring command = quote_argument(zandroval_exe());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                               &startup, &info));
    const bool came_up = wait_until([] { return tray_window() != nullptr; }, 30s);
    DWORD_PTR answer = 0;
    const bool answers = came_up && SendMessageTimeoutW(tray_window(), WM_NULL, 0, 0, SMTO_NORMAL, 20000, &answer) != 0;
    DWORD exit_code = 0;
    GetExitCodeProcess(info.hProcess, &exit_code);
    TerminateProcess(info.hProcess, 0);
    WaitForSingleObject(info.hProcess, 10000);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    EXPECT_TRUE(came_up) << "exit code " << exit_code;
    EXPECT_TRUE(answers);
    EXPECT_EQ(exit_code, STILL_ACTIVE);
}

TEST_F(Tray, StartWithWindowsToggledFromTheMenu) {
    ensure_run_key();
    RegDeleteKeyValueW(HKEY_CURRENT_USER, run_key, L"Zandroval");
    ProcessResult windows_path =
        run_process(L"C:\\windows\\system32\\winepath.exe", {L"-w", wide_text(ZANDROVAL_EXE_PATH)}, 20s);
    std::string windows_name = first_line(windows_path.stderr_text);
    if (windows_name.ends_with('\r')) windows_name.pop_back();
    std::string expected = fmt::format("\"{}\"", windows_name);
    start_tray();
    choose_from_menu(row_autostart);
    std::optional<std::string> value;
    EXPECT_TRUE(wait_until([&] { return (value = run_value_by_reg()).has_value(); }, 10s));
    EXPECT_EQ(value, expected);
    choose_from_menu(row_autostart, "tray-menu-autostart-checked.png");
    EXPECT_TRUE(wait_until([&] { return !run_value_by_reg(); }, 10s));
}

TEST_F(Tray, UnwritableRunKeyShowsTheSystemErrorInTheBox) {
    // The Run key is opened, never created: without it the write cannot happen.
    RemovedRegistryKey removed(run_key);
    start_tray();
    choose_from_menu(row_autostart);
    HWND box = nullptr;
    EXPECT_TRUE(wait_until([&] { return (box = visible_window(L"#32770", L"Zandroval")) != nullptr; }, 10s));
    EXPECT_TRUE(program->wait_for_output("error: ", 5s));
    EXPECT_TRUE(save_screenshot_of("tray-error-box.png", box));
    std::string output = program->output();
    size_t line = std::min(output.find("error: "), output.size());
    EXPECT_EQ(output.substr(line, output.find('\n', line) - line), "error: File not found. (os error 2)");
    if (box != nullptr) PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST_F(Tray, TakeoverQuestionAnsweredNoLeavesTheRegistry) {
    const DWORD one = 1;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, keyboard_key, L"PrintScreenKeyForSnippingEnabled", REG_DWORD, &one,
                              sizeof(one)),
              ERROR_SUCCESS);
    ASSERT_TRUE(RegisterHotKey(nullptr, 2, MOD_NOREPEAT, VK_SNAPSHOT));
    program = RunningProcess::start(zandroval_exe(), {});
    ASSERT_NE(program, nullptr);
    HWND box = nullptr;
    EXPECT_TRUE(wait_until([&] { return (box = visible_window(L"#32770", question_caption)) != nullptr; }, 30s));
    EXPECT_TRUE(save_screenshot_of("tray-takeover-question.png", box));
    if (box != nullptr) PostMessageW(box, WM_COMMAND, IDNO, 0);
    EXPECT_TRUE(program->wait_for_output(
        "zandroval: ready \u2014 PrtScn not held (see tray menu) | Ctrl+Alt+S = active window\n", 15s))
        << program->output();
    UnregisterHotKey(nullptr, 2);
    DWORD value = 0, size = sizeof(value), type = 0;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, keyboard_key, L"PrintScreenKeyForSnippingEnabled", RRF_RT_ANY, &type,
                           &value, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(value, 1u);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, keyboard_key, L"PrintScreenKeyForSnippingEnabled");
}

TEST_F(Tray, CtrlAltSCapturesTheFocusedWindow) {
    fs::path pictures = known_folder(FOLDERID_Pictures) / "Zandroval";
    std::error_code ignored;
    fs::remove_all(known_folder(FOLDERID_RoamingAppData) / "zandroval", ignored);  // default save folder
    fs::remove_all(pictures, ignored);
    TargetWindow target(L"Zandroval hotkey target");
    ASSERT_NE(target.hwnd(), nullptr);
    start_tray();
    // Hotkeys arrive only while a Wine window has the X focus.
    xdotool({L"search", L"--name", L"^Zandroval hotkey target$", L"windowfocus", L"--sync", L"key", L"ctrl+alt+s"});
    auto saved_png = [&] {
        for (const auto& entry : fs::directory_iterator(pictures, ignored))
            if (entry.path().extension() == ".png" && entry.path().filename().string().starts_with("zandroval-"))
                return true;
        return false;
    };
    EXPECT_TRUE(wait_until(saved_png, 20s)) << program->output();
    EXPECT_EQ(program->output().find("error: "), std::string::npos) << program->output();
}

TEST_F(Tray, LeftClickOpensTheOverlayAndEscCancelsIt) {
    start_tray();
    POINT icon{};
    ASSERT_TRUE(find_icon(icon));
    click_at(icon.x, icon.y, 1);
    HWND overlay = nullptr;
    ASSERT_TRUE(wait_until([&] { return (overlay = visible_window(L"zandroval_overlay", nullptr)) != nullptr; }, 20s))
        << program->output();
    xdotool({L"key", L"Escape"});
    EXPECT_TRUE(wait_until([] { return FindWindowW(L"zandroval_overlay", nullptr) == nullptr; }, 10s));
    EXPECT_TRUE(program->wait_for_output("cancelled\n", 5s)) << program->output();
    // The loop is back: its answer comes after any box it would have opened.
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutW(tray_window(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer), 0);
    EXPECT_EQ(FindWindowW(L"#32770", L"Zandroval"), nullptr);
    EXPECT_EQ(program->output().find("error: "), std::string::npos) << program->output();
}

// The menu's command takes the window the user was in. The click itself moves the
// foreground (to Wine's notification area at the press), and the menu makes the
// tray's own window the foreground one before it opens.
TEST_F(Tray, MenuCapturesTheWindowFocusedBeforeTheRightClick) {
    std::error_code ignored;
    fs::remove_all(known_folder(FOLDERID_RoamingAppData) / "zandroval", ignored);  // default save folder
    TargetWindow target(L"Zandroval menu target");
    ASSERT_NE(target.hwnd(), nullptr);
    start_tray();
    xdotool({L"search", L"--name", L"^Zandroval menu target$", L"windowfocus", L"--sync"});
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == target.hwnd(); }, 10s));
    choose_from_menu(row_active, "tray-menu-active-window.png");
    EXPECT_TRUE(program->wait_for_output("capturing: ", 20s)) << program->output();
    std::string output = program->output();
    size_t line = std::min(output.find("capturing: "), output.size());
    EXPECT_EQ(output.substr(line, output.find('\n', line) - line), "capturing: Zandroval menu target") << output;
    HWND picker = nullptr;
    EXPECT_TRUE(wait_until([&] { return (picker = visible_window(L"zandroval_picker", nullptr)) != nullptr; }, 20s))
        << program->output();
    if (picker != nullptr) {
        EXPECT_TRUE(save_screenshot_of("tray-menu-active-window-picker.png", picker));
    }
    EXPECT_EQ(program->output().find("error: "), std::string::npos) << program->output();
}

// With nothing to capture (the tray started with no window in front, and none
// came since), the menu's command says what to do instead.
TEST_F(Tray, MenuActiveWindowWithoutAWindowExplainsInTheBox) {
    start_tray();
    choose_from_menu(row_active);
    HWND box = nullptr;
    EXPECT_TRUE(wait_until([&] { return (box = visible_window(L"#32770", L"Zandroval")) != nullptr; }, 10s))
        << program->output();
    EXPECT_TRUE(program->wait_for_output("error: ", 5s));
    if (box != nullptr) {
        EXPECT_TRUE(save_screenshot_of("tray-menu-no-active-window.png", box));
    }
    std::string output = program->output();
    size_t line = std::min(output.find("error: "), output.size());
    EXPECT_EQ(output.substr(line, output.find('\n', line) - line),
              "error: no window to capture: click into the window first, then use the menu");
    EXPECT_EQ(output.find("capturing: "), std::string::npos) << output;
    if (box != nullptr) PostMessageW(box, WM_COMMAND, IDOK, 0);
}

// Wine delivers a double click on the icon as down, up, double click, up, 150 ms
// apart: the overlay opens at the first up, and the second click picks nothing in
// it, nor opens another.
TEST_F(Tray, DoubleClickOnTheIconOpensOneOverlay) {
    start_tray();
    POINT icon{};
    ASSERT_TRUE(find_icon(icon));
    xdotool({L"mousemove", std::to_wstring(icon.x), std::to_wstring(icon.y), L"click", L"--repeat", L"2", L"--delay",
             L"150", L"1"});
    HWND overlay = nullptr;
    ASSERT_TRUE(wait_until([&] { return (overlay = visible_window(L"zandroval_overlay", nullptr)) != nullptr; }, 20s))
        << program->output();
    // Well past the double-click time, it still waits for a choice.
    EXPECT_FALSE(wait_until([] { return visible_window(L"zandroval_overlay", nullptr) == nullptr; }, 1500ms))
        << program->output();
    // The whole screen: the dimmed empty desktop in the overlay's middle is black.
    EXPECT_TRUE(save_screenshot("tray-double-click-overlay.png"));
    EXPECT_EQ(program->output().find("capturing: "), std::string::npos) << program->output();
    xdotool({L"key", L"Escape"});
    EXPECT_TRUE(program->wait_for_output("cancelled\n", 10s)) << program->output();
    EXPECT_FALSE(wait_until([] { return visible_window(L"zandroval_overlay", nullptr) != nullptr; }, 1500ms))
        << "a second overlay followed: " << program->output();
    std::string output = program->output();
    EXPECT_EQ(output.find("cancelled\n"), output.rfind("cancelled\n")) << output;
    EXPECT_EQ(output.find("capturing: "), std::string::npos) << output;
}

// The second click lands in the overlay when the overlay is up before it, as it is
// on Windows within the usual half second. Wine's overlay takes longer to come up,
// so the double-click time is lengthened here; the one-pixel move before the click
// makes the overlay hover Wine's notification area, which the click would pick.
TEST_F(Tray, SecondClickOfADoubleClickPicksNothingInTheOverlay) {
    const UINT before = GetDoubleClickTime();
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETDOUBLECLICKTIME, 4000, nullptr, SPIF_UPDATEINIFILE));
    struct Restore {
        UINT time;
        ~Restore() { SystemParametersInfoW(SPI_SETDOUBLECLICKTIME, time, nullptr, SPIF_UPDATEINIFILE); }
    } restore{before};
    start_tray();
    POINT icon{};
    ASSERT_TRUE(find_icon(icon));
    click_at(icon.x, icon.y, 1);
    ASSERT_TRUE(wait_until([] { return visible_window(L"zandroval_overlay", nullptr) != nullptr; }, 3s))
        << program->output();
    click_at(icon.x + 1, icon.y, 1);
    EXPECT_FALSE(wait_until([] { return visible_window(L"zandroval_overlay", nullptr) == nullptr; }, 1500ms))
        << program->output();
    EXPECT_TRUE(save_screenshot("tray-double-click-second-in-overlay.png"));
    EXPECT_EQ(program->output().find("capturing: "), std::string::npos) << program->output();
    xdotool({L"key", L"Escape"});
    EXPECT_TRUE(program->wait_for_output("cancelled\n", 10s)) << program->output();
}

namespace {

// Wine's notification area shows an icon's tip in a tooltip window of its own once
// the pointer rests on the icon; that window answers WM_GETTEXT with the tip shown.
std::wstring hovered_tray_tip(const std::string& screenshot) {
    POINT icon{};
    if (!find_icon(icon)) return L"(no icon)";
    // Away first, so that the tip is shown afresh with what it holds now.
    xdotool({L"mousemove", L"400", L"400"});
    Sleep(300);
    xdotool({L"mousemove", std::to_wstring(icon.x), std::to_wstring(icon.y)});
    xdotool({L"mousemove", std::to_wstring(icon.x + 1), std::to_wstring(icon.y)});
    HWND tip = nullptr;
    // A balloon is a tooltip window too: only the plain one is the tip.
    auto shown_tip = [&] {
        for (HWND w = FindWindowExW(nullptr, nullptr, L"tooltips_class32", nullptr); w != nullptr;
             w = FindWindowExW(nullptr, w, L"tooltips_class32", nullptr))
            if (IsWindowVisible(w) && (GetWindowLongW(w, GWL_STYLE) & TTS_BALLOON) == 0) return (tip = w) != nullptr;
        return false;
    };
    if (!wait_until(shown_tip, 10s)) return L"(no tooltip shown)";
    // The whole screen: the tip's middle may be a dark letter.
    Sleep(300);
    EXPECT_TRUE(save_screenshot(screenshot));
    wchar_t text[128]{};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(tip, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000, &copied);
    // Off the icon again: the next tray's icon comes up at the same place.
    xdotool({L"mousemove", L"400", L"400"});
    return text;
}

void set_snipping_value(DWORD value) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, keyboard_key, L"PrintScreenKeyForSnippingEnabled", REG_DWORD, &value,
                              sizeof(value)),
              ERROR_SUCCESS);
}

// The box of a take-over that did not end with PrtScn held: it shows, says why, is
// photographed and closed with OK.
void expect_take_over_failed_box(const RunningProcess& program, const char* screenshot) {
    HWND box = nullptr;
    ASSERT_TRUE(wait_until([&] { return (box = visible_window(L"#32770", L"Zandroval")) != nullptr; }, 15s))
        << program.output();
    EXPECT_TRUE(save_screenshot_of(screenshot, box));
    wchar_t text[256]{};
    GetDlgItemTextW(box, 0xFFFF, text, 256);
    EXPECT_STREQ(text,
                 L"Zandroval could not take over PrtScn: another program holds it, or Windows still gives it to "
                 L"Snipping Tool.");
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

}  // namespace

// Another program holds PrtScn when the tray starts: its tip offers the click
// instead. "Take over PrtScn" then says why it could not; once the key is free,
// the takeover holds it and the tip names PrtScn again.
TEST_F(Tray, TipFollowsWhatTheTrayHolds) {
    set_snipping_value(0);  // no question at start-up
    // Onboarded already: no first-run balloon comes up over the icon while its tip is read.
    Config onboarded;
    onboarded.onboarded = true;
    save_config(onboarded);
    ASSERT_TRUE(RegisterHotKey(nullptr, 2, MOD_NOREPEAT, VK_SNAPSHOT));
    struct Release {
        ~Release() {
            UnregisterHotKey(nullptr, 2);
            RegDeleteKeyValueW(HKEY_CURRENT_USER, keyboard_key, L"PrintScreenKeyForSnippingEnabled");
        }
    } release;
    start_tray();
    ASSERT_NE(program->output().find("PrtScn not held"), std::string::npos) << program->output();
    EXPECT_EQ(hovered_tray_tip("tray-tip-not-held.png"), L"Zandroval \u2014 Click the tray icon to capture");

    // Snipping Tool said to own the key: the item offers the takeover, which the
    // other program's hold defeats.
    set_snipping_value(1);
    choose_from_menu(row_printscreen, "tray-menu-take-over.png");
    expect_take_over_failed_box(*program, "tray-take-over-failed.png");
    ASSERT_TRUE(wait_until([] { return visible_window(L"#32770", L"Zandroval") == nullptr; }, 10s));

    UnregisterHotKey(nullptr, 2);
    set_snipping_value(1);
    choose_from_menu(row_printscreen);
    DWORD_PTR answer = 0;
    ASSERT_NE(SendMessageTimeoutW(tray_window(), WM_NULL, 0, 0, SMTO_NORMAL, 20000, &answer), 0);
    EXPECT_EQ(visible_window(L"#32770", L"Zandroval"), nullptr);
    EXPECT_EQ(hovered_tray_tip("tray-tip-held.png"), L"Zandroval \u2014 PrtScn to capture");
    // The tray holds the key now: nobody else can take it.
    EXPECT_FALSE(RegisterHotKey(nullptr, 2, MOD_NOREPEAT, VK_SNAPSHOT));
    // Quit takes the icon, and its tip, away with it.
    choose_from_menu(row_quit);
    EXPECT_EQ(program->wait_for_exit(15s), std::optional<DWORD>(0));
}

// The same from the settings window the tray opens: with another program holding
// PrtScn, the footer names only Ctrl+Alt+S, the switch shows off while Snipping
// Tool is said to own the key, and turning it on says why it stays off.
TEST_F(Tray, SettingsSwitchSaysWhenTheTakeoverFails) {
    set_snipping_value(1);
    ASSERT_TRUE(RegisterHotKey(nullptr, 2, MOD_NOREPEAT, VK_SNAPSHOT));
    struct Release {
        ~Release() {
            UnregisterHotKey(nullptr, 2);
            RegDeleteKeyValueW(HKEY_CURRENT_USER, keyboard_key, L"PrintScreenKeyForSnippingEnabled");
        }
    } release;
    program = RunningProcess::start(zandroval_exe(), {});
    ASSERT_NE(program, nullptr);
    HWND question = nullptr;
    ASSERT_TRUE(wait_until([&] { return (question = visible_window(L"#32770", question_caption)) != nullptr; }, 30s));
    PostMessageW(question, WM_COMMAND, IDNO, 0);
    ASSERT_TRUE(program->wait_for_output(ready_prefix, 15s)) << program->output();
    DWORD_PTR answer = 0;
    ASSERT_NE(SendMessageTimeoutW(tray_window(), WM_NULL, 0, 0, SMTO_NORMAL, 20000, &answer), 0);

    choose_from_menu(row_settings);
    HWND settings = nullptr;
    ASSERT_TRUE(
        wait_until([&] { return (settings = visible_window(L"zandroval_settings", nullptr)) != nullptr; }, 10s));
    EXPECT_TRUE(save_screenshot_of("tray-settings-printscreen-not-held.png", settings));
    // The switch's row at 96 dpi: 258 to 286, from the left margin of 24.
    POINT box_point{40, 272};
    ASSERT_TRUE(ClientToScreen(settings, &box_point));
    click_at(box_point.x, box_point.y, 1);
    expect_take_over_failed_box(*program, "tray-settings-take-over-failed.png");
    PostMessageW(settings, WM_CLOSE, 0, 0);
}
