// End to end under Wine: "zandroval.exe --once" against a window this test shows,
// with xdotool driving the picker and the overlay. Screenshots of both windows are
// kept in the build tree (test-artifacts).
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/compose/compose.h"
#include "core/config/config.h"
#include "support/decoded_png.h"
#include "support/desktop_win.h"
#include "support/painted_window_win.h"
#include "support/process_win.h"

namespace {

using namespace std::chrono_literals;

const wchar_t target_title[] = L"Zandroval Flow Target";

// The folder that a default Config saves into. Each UTF-16 unit is copied into a wstring.
std::wstring pictures_folder() {
    std::u16string folder = save_folder(Config{});
    return std::wstring(folder.begin(), folder.end());
}

// The error_code overload turns a missing folder into an empty set instead of an exception.
std::set<std::wstring> capture_files() {
    std::set<std::wstring> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(pictures_folder(), ec))
        if (entry.path().extension() == L".png") files.insert(entry.path().wstring());
    return files;
}

// Files added since the snapshot before, in directory order.
std::vector<std::wstring> new_files(const std::set<std::wstring>& before) {
    std::vector<std::wstring> added;
    for (const std::wstring& file : capture_files())
        if (!before.contains(file)) added.push_back(file);
    return added;
}

// Writes a fresh Config, so a save_dir left by an earlier test is also reset.
void start_with_config(std::uint64_t last_style) {
    Config config;
    config.last_style = last_style;
    save_config(config);
}

// Each key waits 300 ms first, so the window that should receive it has time to take focus.
void press(const wchar_t* key) {
    std::this_thread::sleep_for(300ms);
    xdotool({L"key", key});
}

// Runs the program on its own thread with a 90 s limit, so the test can drive its windows while it
// runs. args is captured by value because the thread outlives the call.
std::future<ProcessResult> start_once(std::vector<std::wstring> args) {
    args.insert(args.begin(), L"--once");
    return std::async(std::launch::async, [args] { return run_process(zandroval_exe(), args, 90s); });
}

// The file drop on the clipboard, or empty.
std::wstring clipboard_file() {
    // The clipboard is opened with no owner window and always closed before returning.
    std::wstring path;
    if (!OpenClipboard(nullptr)) return path;
    if (HANDLE drop = GetClipboardData(CF_HDROP)) {
        wchar_t buffer[MAX_PATH * 2] = {};
        // Only the first dropped file is read.
        if (DragQueryFileW(static_cast<HDROP>(drop), 0, buffer, MAX_PATH * 2) > 0) path = buffer;
    }
    CloseClipboard();
    return path;
}

bool has_text(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(OnceCommand, PickSavesTheMatteAndCopiesIt) {
    // A 200 x 150 window (340-140 by 270-120). Those sizes feed matte_geometry below.
    PaintedWindow window({.title = target_title, .rect = {140, 120, 340, 270}});
    ASSERT_TRUE(window.wait_until_on_screen());
    start_with_config(0);
    auto before = capture_files();

    // --pick 2 selects index 1, "Deep", so last_style is expected to be 1.
    ProcessResult run = start_once({L"--window", L"flow target", L"--pick", L"2"}).get();
    ASSERT_EQ(run.exit_code, 0u) << run.stderr_text;
    std::vector<std::wstring> added = new_files(before);
    ASSERT_EQ(added.size(), 1u) << run.stderr_text;
    EXPECT_TRUE(added[0].ends_with(L"-deep.png"));
    EXPECT_TRUE(has_text(run.stderr_text, "done [Deep]: ")) << run.stderr_text;
    EXPECT_EQ(load_config().last_style, 1u);

    std::optional<DecodedPng> png = decode_png_file(added[0]);
    ASSERT_TRUE(png);
    MatteGeometry geometry = matte_geometry(200, 150, MatteParams{0, 1.0f, 1.0f, 0.1f});
    EXPECT_EQ(std::uint64_t(png->width), geometry.canvas_width);
    EXPECT_EQ(std::uint64_t(png->height), geometry.canvas_height);
    // The capture sits at the padding, exact away from its rounded corners.
    const int corner = int(geometry.corner_radius) + 2;
    int wrong = 0, checked = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            // A pixel is skipped only when it lies in both a corner column band and a corner row
            // band, so the edges between corners are still checked.
            if ((x < corner || x >= 200 - corner) && (y < corner || y >= 150 - corner)) continue;
            // The capture's pixel (x, y) sits at (x + pad_x, y + pad_y) in the canvas, at four
            // RGBA bytes per pixel.
            const unsigned char* p =
                png->rgba.data() + (std::size_t(y + int(geometry.pad_y)) * png->width + x + int(geometry.pad_x)) * 4;
            COLORREF c = window.colour_at(x, y);
            ++checked;
            if (p[0] != GetRValue(c) || p[1] != GetGValue(c) || p[2] != GetBValue(c) || p[3] != 255) ++wrong;
        }
    // Of the 200 x 150 = 30000 pixels, at most the four corner squares are skipped, so a small
    // radius still leaves more than 25000.
    EXPECT_GT(checked, 25000);
    EXPECT_EQ(wrong, 0);

    // Image, PNG and the file drop of the new file.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormatW(L"PNG")));
    // The file drop must name the one new file.
    EXPECT_EQ(clipboard_file(), added[0]);
}

TEST(OnceCommand, PickerKeysChooseOrDismiss) {
    PaintedWindow window({.title = target_title, .rect = {160, 100, 460, 300}});
    ASSERT_TRUE(window.wait_until_on_screen());
    struct Case {
        std::vector<const wchar_t*> keys;
        const char* line;
        const wchar_t* kept;  // the one capture file left
    };
    // The picker starts at index 0. Right then Return chooses Deep; Escape keeps the worker's
    // Adaptive file.
    const Case cases[] = {
        {{L"Right", L"Return"}, "done [Deep]", L"-deep.png"},
        {{L"Escape"}, "cancelled (auto-copy stands)", L"-adaptive.png"},
    };
    bool first = true;
    for (const Case& c : cases) {
        // Each case resets last_style to 0, so both start from the same tile.
        start_with_config(0);
        auto before = capture_files();
        auto running = start_once({L"--window", L"flow target"});
        ASSERT_TRUE(focus_when_shown(L"zandroval_picker", L"pick a matte"));
        // The sleep gives the picker time to paint before a screenshot or a key.
        std::this_thread::sleep_for(700ms);
        if (first) save_screenshot("picker.png");
        first = false;
        for (const wchar_t* key : c.keys) press(key);
        ProcessResult run = running.get();
        ASSERT_EQ(run.exit_code, 0u) << run.stderr_text;
        EXPECT_TRUE(has_text(run.stderr_text, c.line)) << run.stderr_text;

        std::vector<std::wstring> added = new_files(before);
        ASSERT_EQ(added.size(), 1u) << run.stderr_text;
        EXPECT_TRUE(added[0].ends_with(c.kept));
        // Complete even when the process ended right after Esc: exit waits for the worker.
        EXPECT_TRUE(decode_png_file(added[0]));
        EXPECT_EQ(clipboard_file(), added[0]);
    }
}

TEST(OnceCommand, OverlayScreenThenPicker) {
    PaintedWindow window({.title = target_title, .rect = {300, 200, 500, 350}});
    ASSERT_TRUE(window.wait_until_on_screen());
    struct Case {
        const wchar_t* key;
        const char* line;
    };
    // After "f" in the overlay, the log is expected to show a 1280 x 800 region. That region then
    // passes through the picker like a window capture.
    const Case cases[] = {{L"Return", "done [Adaptive]"}, {L"Escape", "cancelled (auto-copy stands)"}};
    bool first = true;
    for (const Case& c : cases) {
        start_with_config(0);
        auto before = capture_files();
        auto running = start_once({L"--overlay"});
        ASSERT_TRUE(focus_when_shown(L"zandroval_overlay", L"zandroval overlay"));
        if (first) save_screenshot("overlay.png");
        press(L"f");
        ASSERT_TRUE(focus_when_shown(L"zandroval_picker", L"pick a matte"));
        std::this_thread::sleep_for(700ms);
        if (first) save_screenshot("overlay-picker.png");
        first = false;
        press(c.key);
        ProcessResult run = running.get();
        ASSERT_EQ(run.exit_code, 0u) << run.stderr_text;
        EXPECT_TRUE(has_text(run.stderr_text, "capturing: region 1280x800")) << run.stderr_text;
        EXPECT_TRUE(has_text(run.stderr_text, c.line)) << run.stderr_text;

        std::vector<std::wstring> added = new_files(before);
        ASSERT_EQ(added.size(), 1u) << run.stderr_text;
        std::optional<DecodedPng> png = decode_png_file(added[0]);
        ASSERT_TRUE(png);
        // The matte canvas for the 1280 x 800 capture gives the expected PNG size.
        MatteGeometry geometry = matte_geometry(1280, 800, MatteParams{0, 1.0f, 1.0f, 0.1f});
        EXPECT_EQ(std::uint64_t(png->width), geometry.canvas_width);
        EXPECT_EQ(std::uint64_t(png->height), geometry.canvas_height);
    }
}

}  // namespace

namespace {

TEST(OnceCommand, PrintScreenOnThePickerShootsAgain) {
    PaintedWindow window({.title = target_title, .rect = {160, 100, 460, 300}});
    ASSERT_TRUE(window.wait_until_on_screen());
    start_with_config(0);
    auto before = capture_files();
    auto running = start_once({L"--window", L"flow target"});
    ASSERT_TRUE(focus_when_shown(L"zandroval_picker", L"pick a matte"));
    std::this_thread::sleep_for(700ms);
    // PrtScn's key-up runs the overlay over the open picker; Esc there brings the
    // picker back, which then chooses as usual.
    press(L"Print");
    ASSERT_TRUE(focus_when_shown(L"zandroval_overlay", L"zandroval overlay"));
    // The picker window must still exist under the overlay.
    EXPECT_NE(FindWindowW(L"zandroval_picker", nullptr), nullptr);
    press(L"Escape");
    ASSERT_TRUE(focus_when_shown(L"zandroval_picker", L"pick a matte"));
    // "2" selects Deep, the same as --pick 2.
    press(L"2");
    ProcessResult run = running.get();
    ASSERT_EQ(run.exit_code, 0u) << run.stderr_text;
    EXPECT_TRUE(has_text(run.stderr_text, "done [Deep]")) << run.stderr_text;
    EXPECT_EQ(new_files(before).size(), 1u);
}

TEST(OnceCommand, ErrorsEndWithTheReport) {
    PaintedWindow window({.title = target_title, .rect = {160, 100, 360, 250}});
    ASSERT_TRUE(window.wait_until_on_screen());
    struct Case {
        std::vector<std::wstring> args;
        const char* first_line;
    };
    // Arguments here already include --once because run_process is called directly. Each case is
    // expected to exit with code 1 and report its own error.
    const Case cases[] = {
        {{L"--once", L"--frobnicate"}, "Error: unknown flag \"--frobnicate\""},
        {{L"--once", L"--window", L"flow target", L"--pick", L"8"}, "Error: --pick must be 1..=7"},
        {{L"--once", L"--overlay", L"--window", L"no such window"},
         "Error: no visible window matching \"no such window\""},
    };
    for (const Case& c : cases) {
        ProcessResult run = run_process(zandroval_exe(), c.args, 60s);
        EXPECT_EQ(run.exit_code, 1u) << run.stderr_text;
        EXPECT_TRUE(has_text(run.stderr_text, c.first_line)) << run.stderr_text;
    }
}

}  // namespace

namespace {

TEST(OnceCommand, ThinStripCaptureStillShowsThePicker) {
    // 1280 x 2: its preview reduces to less than one row.
    PaintedWindow window({.title = target_title, .rect = {0, 400, 1280, 402}});
    ASSERT_TRUE(window.wait_until_on_screen());
    start_with_config(0);
    auto running = start_once({L"--window", L"flow target"});
    ASSERT_TRUE(focus_when_shown(L"zandroval_picker", L"pick a matte"));
    std::this_thread::sleep_for(700ms);
    RECT rect{};
    // The picker's size is read before Escape closes it.
    GetWindowRect(FindWindowW(L"zandroval_picker", nullptr), &rect);
    press(L"Escape");
    ProcessResult run = running.get();
    ASSERT_EQ(run.exit_code, 0u) << run.stderr_text;
    EXPECT_TRUE(has_text(run.stderr_text, "cancelled (auto-copy stands)")) << run.stderr_text;
    // Every tile fits the screen; the strip is at most seven screens wide.
    EXPECT_LE(rect.right - rect.left, 7 * 1280 + 20 + 84);
    EXPECT_EQ(rect.bottom - rect.top, 24 + 66);
}

// The footer's width as the picker draws it: Segoe UI, 12 px.
LONG footer_width() {
    // A negative height asks for 12 px character height. The footer string must match the picker's
    // text for the width to compare.
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI");
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    const wchar_t footer[] =
        L"\u2713 copied \u2014 1\u20137 or click to switch   \u00b7   T tweak   \u00b7   C copy text   \u00b7   "
        L"P pin   \u00b7   E edit   \u00b7   PrtScn snip again   \u00b7   Esc";
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT only measures the text into r; nothing is drawn.
    DrawTextW(dc, footer, -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // The old font is put back before the new one is deleted, so no font stays selected in the
    // screen DC.
    DeleteObject(font);
    return r.right - r.left;
}

TEST(OnceCommand, ATallCapturesPickerShowsItsFooterWhole) {
    // 160 x 640: its tiles are far narrower than their labels and the footer.
    PaintedWindow window({.title = target_title, .rect = {60, 60, 220, 700}});
    ASSERT_TRUE(window.wait_until_on_screen());
    start_with_config(0);
    auto running = start_once({L"--window", L"flow target"});
    ASSERT_TRUE(focus_when_shown(L"zandroval_picker", L"pick a matte"));
    std::this_thread::sleep_for(700ms);
    RECT rect{};
    HWND picker = FindWindowW(L"zandroval_picker", nullptr);
    GetWindowRect(picker, &rect);
    save_screenshot("picker-tall-capture.png");
    press(L"Escape");
    ProcessResult run = running.get();
    ASSERT_EQ(run.exit_code, 0u) << run.stderr_text;
    // The strip holds the footer with 16 px either side.
    EXPECT_GE(rect.right - rect.left, footer_width() + 32);
    EXPECT_EQ(rect.bottom - rect.top, 168 + 66);
}

}  // namespace

namespace {

TEST(OnceCommand, ClickOnATilePicksIt) {
    PaintedWindow window({.title = target_title, .rect = {160, 100, 460, 300}});
    ASSERT_TRUE(window.wait_until_on_screen());
    // Start at style 3, so clicking the first tile has to change the choice to index 0.
    start_with_config(3);
    auto before = capture_files();
    auto running = start_once({L"--window", L"flow target"});
    ASSERT_TRUE(focus_when_shown(L"zandroval_picker", L"pick a matte"));
    std::this_thread::sleep_for(700ms);
    // The first tile's image starts 16 px in from the window's top-left corner.
    xdotool({L"search", L"--name", L"pick a matte", L"mousemove", L"--window", L"%1", L"24", L"24", L"click", L"1"});
    ProcessResult run = running.get();
    ASSERT_EQ(run.exit_code, 0u) << run.stderr_text;
    EXPECT_TRUE(has_text(run.stderr_text, "done [Adaptive]: ")) << run.stderr_text;
    std::vector<std::wstring> added = new_files(before);
    ASSERT_EQ(added.size(), 1u) << run.stderr_text;
    EXPECT_TRUE(added[0].ends_with(L"-adaptive.png"));
    // The click's choice is written, replacing the 3 set at the start.
    EXPECT_EQ(load_config().last_style, 0u);
}

}  // namespace

namespace {

// Text on the clipboard, so that a test can tell whether a capture replaced it.
void put_clipboard_text(const wchar_t* text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The size includes the terminating null.
    const std::size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(memory), text, bytes);
    GlobalUnlock(memory);
    // On success the clipboard owns the memory; it is freed here only when SetClipboardData
    // refuses it.
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
    CloseClipboard();
}

// The width and height in the clipboard's CF_DIB header, or 0 x 0.
std::pair<LONG, LONG> clipboard_dib_size() {
    std::pair<LONG, LONG> size{0, 0};
    if (!OpenClipboard(nullptr)) return size;
    if (HANDLE dib = GetClipboardData(CF_DIB)) {
        if (const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib))) {
            // biHeight keeps its sign as stored in the header.
            size = {header->biWidth, header->biHeight};
            GlobalUnlock(dib);
        }
    }
    CloseClipboard();
    return size;
}

// A drive letter that names no drive here.
std::wstring missing_drive() {
    // Bit n of the mask is drive letter 'A' + n; for example Q tests bit 16.
    const DWORD drives = GetLogicalDrives();
    for (wchar_t letter = L'Q'; letter <= L'Y'; ++letter)
        if ((drives & (1u << (letter - L'A'))) == 0) return std::wstring(1, letter) + L":";
    // Empty when Q to Y are all in use; the test then fails its assertion.
    return {};
}

// The save folder is on a drive that is not there (a USB stick pulled out): the
// picture still reaches the clipboard, without a file, and the error names the
// folder. Picked on the command line, and after Esc in the picker, where the
// auto-copy's own failure is reported.
TEST(OnceCommand, ASaveFolderThatCannotBeWrittenStillCopiesAndNamesTheFolder) {
    PaintedWindow window({.title = target_title, .rect = {160, 100, 360, 250}});
    ASSERT_TRUE(window.wait_until_on_screen());
    const std::wstring drive = missing_drive();
    ASSERT_FALSE(drive.empty());
    const std::wstring folder = drive + L"\\zandroval-shots";
    // Each unit is narrowed to char, which holds because the path is a drive letter followed by
    // ASCII.
    const std::string folder_text(folder.begin(), folder.end());
    Config config;
    config.save_dir = std::u16string(folder.begin(), folder.end());
    // The same 200 x 150 window as above, so the clipboard DIB should match this canvas.
    const MatteGeometry geometry = matte_geometry(200, 150, MatteParams{0, 1.0f, 1.0f, 0.1f});

    struct Case {
        const char* what;
        std::vector<std::wstring> args;
        const wchar_t* key;  // in the picker, or none with a pick
        const char* line;
    };
    const Case cases[] = {
        {"pick", {L"--window", L"flow target", L"--pick", L"2"}, nullptr, nullptr},
        {"Esc",
         {L"--window", L"flow target"},
         L"Escape",
         "cancelled (the picture is on the clipboard; it could not be saved)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The unwritable folder is saved again in each case, because the case before may have
        // changed the config.
        save_config(config);
        // Known text goes on first, so the image formats checked below show that a capture
        // replaced it.
        put_clipboard_text(L"what the user copied before");
        auto running = start_once(c.args);
        if (c.key) {
            ASSERT_TRUE(focus_when_shown(L"zandroval_picker", L"pick a matte"));
            std::this_thread::sleep_for(700ms);
            save_screenshot("picker-unwritable-folder.png");
            press(c.key);
        }
        ProcessResult run = running.get();
        EXPECT_EQ(run.exit_code, 1u) << run.stderr_text;
        EXPECT_TRUE(has_text(run.stderr_text, "Error: Could not save to " + folder_text)) << run.stderr_text;
        EXPECT_TRUE(has_text(run.stderr_text, ". The picture is on the clipboard.")) << run.stderr_text;
        if (c.line) {
            EXPECT_TRUE(has_text(run.stderr_text, c.line)) << run.stderr_text;
        }
        // The matte picture, in both image formats, and no file drop.
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
        EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormatW(L"PNG")));
        // No file drop, because no file was written.
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP));
        EXPECT_EQ(clipboard_dib_size(),
                  (std::pair<LONG, LONG>(LONG(geometry.canvas_width), LONG(geometry.canvas_height))));
        // The folder must never have been created.
        EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    // The default config is restored, so later tests do not inherit the unwritable folder.
    start_with_config(0);
}

}  // namespace
