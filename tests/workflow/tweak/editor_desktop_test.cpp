// End to end under Wine: "zandroval.exe --once --tweak" on a window this test shows,
// with xdotool drawing, typing and clicking in the editor. Screenshots of the editor,
// dark and light, are kept in the build tree (test-artifacts).
#include <windows.h>

#include <gtest/gtest.h>
#include <stb_image.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/compose/compose.h"
#include "core/config/config.h"
#include "core/theme/theme.h"
#include "support/decoded_png.h"
#include "support/desktop_win.h"
#include "support/painted_window_win.h"
#include "support/process_win.h"
#include "support/running_process_win.h"
#include "workflow/tweak/geometry.h"
#include "workflow/tweak/layout.h"

namespace {

using namespace std::chrono_literals;

const wchar_t target_title[] = L"Zandroval Tweak Target";
constexpr std::int32_t capture_w = 400, capture_h = 300;

std::filesystem::path pictures_folder() {
    const std::u16string folder = save_folder(Config{});
    return std::filesystem::path(std::wstring(folder.begin(), folder.end()));
}

std::set<std::filesystem::path> capture_files() {
    std::set<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(pictures_folder(), ec))
        if (entry.path().extension() == L".png") files.insert(entry.path());
    return files;
}

void run_xdotool(const std::vector<std::wstring>& args) {
    ProcessResult r = xdotool(args);
    ASSERT_EQ(r.exit_code, 0u) << r.stderr_text;
}

// The editor started by "--once --tweak" in a theme, its window and its layout.
class TweakEditorDesktop : public ::testing::Test {
protected:
    std::unique_ptr<PaintedWindow> target;
    std::unique_ptr<RunningProcess> process;
    HWND window = nullptr;
    TweakLayout layout;
    PreviewMapping none_mapping;  // where the capture shows under the "None" style

    void TearDown() override {
        SetEnvironmentVariableW(L"ZANDROVAL_THEME", nullptr);
        if (process) process->kill();
    }

    // The editor straight from "--once --tweak", or through the picker's T.
    void open(const wchar_t* theme, bool from_picker = false) {
        Config config;
        save_config(config);
        target = std::make_unique<PaintedWindow>(PaintedWindowOptions{
            .title = target_title, .rect = {60, 60, 60 + capture_w, 60 + capture_h}, .topmost = false});
        ASSERT_TRUE(target->wait_until_on_screen());
        SetEnvironmentVariableW(L"ZANDROVAL_THEME", theme);  // inherited by the editor
        std::vector<std::wstring> args{L"--once", L"--window", L"tweak target"};
        if (!from_picker) args.push_back(L"--tweak");
        process = RunningProcess::start(zandroval_exe(), args);
        ASSERT_TRUE(process);
        if (from_picker) {
            ASSERT_TRUE(wait_until([] { return FindWindowW(L"zandroval_picker", nullptr) != nullptr; }, 30s))
                << process->output();
            std::this_thread::sleep_for(700ms);
            ASSERT_TRUE(focus_when_shown(L"zandroval_picker", L"pick a matte"));
            drive({L"key", L"t"});
        }
        ASSERT_TRUE(wait_until([&] { return (window = FindWindowW(L"zandroval_tweak", nullptr)) != nullptr; }, 30s))
            << process->output();
        // Its title is "Zandroval \u2014 tweak".
        ASSERT_TRUE(focus_when_shown(L"zandroval_tweak", L" tweak$")) << process->output();
        ShowWindow(target->hwnd(), SW_HIDE);  // captured already; out of the editor's way
        RECT client{};
        GetClientRect(window, &client);
        layout = layout_tweak_controls(1.0f, client.right, client.bottom, 7);
        none_mapping =
            preview_mapping(layout.preview_area, capture_w, capture_h, capture_w, capture_h, true, 0, 0.0f, 1.0f, 0.1f);
        std::this_thread::sleep_for(500ms);  // time to take in the focus before the first input
    }

    POINT screen(ClientPoint p) const {
        POINT s{p.x, p.y};
        ClientToScreen(window, &s);
        return s;
    }
    POINT on_capture(float x, float y) const { return screen(capture_to_client(none_mapping, 1.0f, {x, y})); }
    POINT control(TweakCommand kind, std::uint64_t index = 0) const {
        for (const Control& c : layout.controls)
            if (c.kind == kind && c.index == index) return screen({(c.left + c.right) / 2, (c.top + c.bottom) / 2});
        return {-1, -1};
    }
    static std::wstring num(LONG v) { return std::to_wstring(v); }
    // One xdotool chain at a time, then time for the editor to take it in before the
    // next one starts.
    void drive(const std::vector<std::wstring>& args) {
        run_xdotool(args);
        std::this_thread::sleep_for(600ms);
    }
    void click(POINT p) { drive({L"mousemove", num(p.x), num(p.y), L"click", L"1"}); }
    void drag(POINT from, POINT to) {
        const POINT mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
        drive({L"mousemove", num(from.x), num(from.y), L"mousedown", L"1", L"mousemove", num(mid.x), num(mid.y),
               L"mousemove", num(to.x), num(to.y), L"mouseup", L"1"});
    }
    void key(const wchar_t* name) { drive({L"key", name}); }
    // Clicks Save, waits for the editor to end, and gives the capture files that are
    // new since before.
    void save_and_close(const std::set<std::filesystem::path>& before, std::vector<std::filesystem::path>& added) {
        click(control(TweakCommand::SaveAndClose));
        std::optional<DWORD> code = process->wait_for_exit(30s);
        ASSERT_TRUE(code) << process->output();
        EXPECT_EQ(*code, 0u) << process->output();
        for (const auto& f : capture_files())
            if (!before.contains(f)) added.push_back(f);
        ASSERT_EQ(added.size(), 1u) << process->output();
    }
    COLORREF screen_pixel(ClientPoint p) const {
        POINT s = screen(p);
        HDC dc = GetDC(nullptr);
        COLORREF c = GetPixel(dc, s.x, s.y);
        ReleaseDC(nullptr, dc);
        return c;
    }
};

bool is_box_red(const unsigned char* p) { return p[0] == 239 && p[1] == 68 && p[2] == 68; }

// The message box ("#32770") whose owner is the window, or null.
HWND owned_box(HWND owner) {
    struct Search {
        HWND owner, found;
    } search{owner, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            wchar_t name[16] = {};
            GetClassNameW(w, name, 16);
            if (std::wstring_view(name) != L"#32770" || GetWindow(w, GW_OWNER) != s->owner || !IsWindowVisible(w))
                return TRUE;
            s->found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The texts of a window's child controls, one a line.
std::wstring child_texts(HWND window) {
    std::wstring texts;
    EnumChildWindows(
        window,
        [](HWND w, LPARAM p) -> BOOL {
            wchar_t text[512] = {};
            DWORD_PTR got = 0;
            SendMessageTimeoutW(w, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &got);
            *reinterpret_cast<std::wstring*>(p) += std::wstring(text) + L"\n";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

}  // namespace

// Two boxes drawn, one undone, a text with "&" and an emoji typed, text recognition
// failing without closing the editor, then Save: the saved PNG holds the kept box
// and the text, and not the undone box.
TEST_F(TweakEditorDesktop, DrawUndoTypeRecogniseAndSave) {
    open(L"dark");
    const auto before = capture_files();
    EXPECT_TRUE(wait_until([&] { return screen_pixel({5, 5}) == dark_palette.background; }, 10s));

    click(control(TweakCommand::SetStyle, 6));  // "None": the export is the capture itself
    click(control(TweakCommand::ToggleTool, 2));
    drag(on_capture(40, 40), on_capture(160, 120));
    click(control(TweakCommand::ToggleTool, 2));
    drag(on_capture(220, 160), on_capture(360, 260));
    key(L"ctrl+z");
    key(L"3");  // blue for what follows
    click(control(TweakCommand::ToggleTool, 5));
    click(on_capture(60, 180));
    drive({L"type", L"--delay", L"40", L"Hi & Co "});
    std::this_thread::sleep_for(600ms);
    PostMessageW(window, WM_CHAR, 0xD83D, 0);
    PostMessageW(window, WM_CHAR, 0xDE00, 0);
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(save_screenshot_of("tweak-editor-dark-typing.png", window));
    key(L"Return");
    click(on_capture(100, 40));  // select the box: its outline and handles show
    EXPECT_TRUE(save_screenshot_of("tweak-editor-dark.png", window));

    click(control(TweakCommand::RecognizeText));
    ASSERT_TRUE(process->wait_for_output("ocr failed: ", 20s)) << process->output();
    const std::string out = process->output();
    // Wine has no text recogniser: its engine cannot be made.
    const std::size_t line = out.find("ocr failed: create OCR engine");
    ASSERT_NE(line, std::string::npos) << out;
    // The error box says the same, owned by the editor, which stays open under it.
    HWND box = nullptr;
    ASSERT_TRUE(wait_until([&] { return (box = owned_box(window)) != nullptr; }, 10s)) << process->output();
    EXPECT_TRUE(save_screenshot_of("tweak-editor-ocr-failed.png", box));
    const std::string said = out.substr(line, out.find_first_of("\r\n", line) - line);
    EXPECT_NE(child_texts(box).find(std::wstring(said.begin(), said.end())), std::wstring::npos)
        << said << " not in the box";
    EXPECT_FALSE(IsWindowEnabled(window));  // modal to the editor: no command runs under it
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(wait_until([&] { return owned_box(window) == nullptr; }, 10s));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(IsWindow(window));
    ASSERT_TRUE(focus_when_shown(L"zandroval_tweak", L" tweak$")) << process->output();

    std::vector<std::filesystem::path> added;
    save_and_close(before, added);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(added[0].filename().wstring().ends_with(L"-none.png")) << added[0];
    std::optional<DecodedPng> png = decode_png_file(added[0]);
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width, capture_w);
    ASSERT_EQ(png->height, capture_h);
    // The kept box: its edges in the first colour, on the stroke's middle.
    EXPECT_TRUE(is_box_red(png->at(100, 40)));
    EXPECT_TRUE(is_box_red(png->at(40, 80)));
    EXPECT_TRUE(is_box_red(png->at(160, 80)));
    EXPECT_TRUE(is_box_red(png->at(100, 120)));
    // The undone box left the capture as it was there.
    EXPECT_FALSE(is_box_red(png->at(290, 160)));
    EXPECT_FALSE(is_box_red(png->at(220, 210)));
    // The text: blue ink where only the text can put it (the capture is yellow there).
    int blue = 0;
    for (int y = 180; y < 215; ++y)
        for (int x = 60; x < 260; ++x) {
            const unsigned char* p = png->at(x, y);
            if (p[2] > 200 && p[0] < 150) ++blue;
        }
    EXPECT_GT(blue, 40);
    for (const auto& f : added) std::filesystem::remove(f);
}

// AltGr letters arrive as Ctrl+Alt key-downs (xdotool's ctrl+alt+z is the key-down a
// Polish AltGr+Z gives, "ż" then comes as a character): the caption goes on, Enter
// ends it, and the saved PNG holds it.
TEST_F(TweakEditorDesktop, CtrlAltZWhileTypingKeepsTheCaption) {
    open(L"dark");
    const auto before = capture_files();
    EXPECT_TRUE(wait_until([&] { return screen_pixel({5, 5}) == dark_palette.background; }, 10s));
    click(control(TweakCommand::SetStyle, 6));  // "None": the export is the capture itself
    click(control(TweakCommand::ToggleTool, 5));
    click(on_capture(60, 180));
    drive({L"type", L"--delay", L"40", L"Hi"});
    key(L"ctrl+alt+z");
    PostMessageW(window, WM_CHAR, 0x017C, 0);  // "ż"
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(save_screenshot_of("tweak-editor-altgr-typing.png", window));
    key(L"Return");  // ends the caption: it is still being typed
    EXPECT_TRUE(IsWindow(window));
    std::vector<std::filesystem::path> added;
    save_and_close(before, added);
    if (HasFatalFailure()) return;
    std::optional<DecodedPng> png = decode_png_file(added[0]);
    ASSERT_TRUE(png);
    // Three glyphs of red ink where the caption was typed.
    int red = 0;
    for (int y = 180; y < 215; ++y)
        for (int x = 60; x < 160; ++x) red += is_box_red(png->at(x, y)) ? 1 : 0;
    EXPECT_GT(red, 40);
    for (const auto& f : added) std::filesystem::remove(f);
}

// A slider drag that loses the mouse (WM_CANCELMODE, as a dialog opening sends it,
// makes the default handling release the capture) ends there: the pointer moving on
// with the button still down does not take the padding along.
TEST_F(TweakEditorDesktop, ASliderDragEndsWhenTheMouseIsTaken) {
    open(L"dark");
    EXPECT_TRUE(wait_until([&] { return screen_pixel({5, 5}) == dark_palette.background; }, 10s));
    const Rect& s = layout.slider;
    const std::int32_t cy = (s.top + s.bottom) / 2;
    const POINT grab = screen({s.left + 162, cy}), away = screen({s.left + 20, cy});
    drive({L"mousemove", num(grab.x), num(grab.y), L"mousedown", L"1"});
    EXPECT_TRUE(wait_until([&] { return screen_pixel({s.left + 120, cy}) == dark_palette.accent; }, 5s));
    PostMessageW(window, WM_CANCELMODE, 0, 0);
    std::this_thread::sleep_for(300ms);
    drive({L"mousemove", num(away.x), num(away.y)});
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(screen_pixel({s.left + 120, cy}), dark_palette.accent) << "the padding followed the pointer";
    EXPECT_TRUE(save_screenshot_of("tweak-editor-drag-ended.png", window));
    drive({L"mouseup", L"1"});
    key(L"Escape");  // the padding moved: Esc asks first
    HWND box = nullptr;
    ASSERT_TRUE(wait_until([&] { return (box = owned_box(window)) != nullptr; }, 10s)) << process->output();
    PostMessageW(box, WM_COMMAND, IDYES, 0);
    std::optional<DWORD> code = process->wait_for_exit(20s);
    ASSERT_TRUE(code) << process->output();
    EXPECT_EQ(*code, 0u) << process->output();
}

// The light theme: the same window in its other palette, with an arrow drawn and a
// tool armed. Esc asks before the arrow is thrown away: No keeps it, and a second Esc
// answered Yes closes without saving anything.
TEST_F(TweakEditorDesktop, LightThemeAndEscAsksBeforeDiscarding) {
    open(L"light");
    const auto before = capture_files();
    EXPECT_TRUE(wait_until([&] { return screen_pixel({5, 5}) == light_palette.background; }, 10s));
    click(control(TweakCommand::SetStyle, 6));  // "None": the capture shows where on_capture says
    click(control(TweakCommand::ToggleTool, 0));
    drag(on_capture(60, 250), on_capture(300, 80));
    const ClientPoint on_arrow = capture_to_client(none_mapping, 1.0f, {180, 165});
    ASSERT_EQ(screen_pixel(on_arrow), RGB(239, 68, 68));
    click(control(TweakCommand::ToggleTool, 4));
    EXPECT_TRUE(save_screenshot_of("tweak-editor-light.png", window));

    // Esc with an arrow drawn asks, in a box owned by the editor; No keeps the arrow.
    key(L"Escape");
    HWND box = nullptr;
    ASSERT_TRUE(wait_until([&] { return (box = owned_box(window)) != nullptr; }, 10s)) << process->output();
    EXPECT_TRUE(save_screenshot_of("tweak-editor-discard-question.png", box));
    EXPECT_NE(child_texts(box).find(L"Discard the changes to this capture?"), std::wstring::npos) << child_texts(box);
    EXPECT_FALSE(IsWindowEnabled(window));
    PostMessageW(box, WM_COMMAND, IDNO, 0);
    ASSERT_TRUE(wait_until([&] { return owned_box(window) == nullptr; }, 10s));
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(screen_pixel(on_arrow), RGB(239, 68, 68));
    EXPECT_TRUE(save_screenshot_of("tweak-editor-light-kept.png", window));

    // A second Esc asks again; Yes closes without a file.
    ASSERT_TRUE(focus_when_shown(L"zandroval_tweak", L" tweak$")) << process->output();
    key(L"Escape");
    ASSERT_TRUE(wait_until([&] { return (box = owned_box(window)) != nullptr; }, 10s)) << process->output();
    PostMessageW(box, WM_COMMAND, IDYES, 0);
    std::optional<DWORD> code = process->wait_for_exit(20s);
    ASSERT_TRUE(code) << process->output();
    EXPECT_EQ(*code, 0u);
    EXPECT_EQ(capture_files(), before);
}

// A step put on the capture's bottom edge shows cut there, as the saved picture has
// it: the matte below the edge shows no part of the disc.
TEST_F(TweakEditorDesktop, AStepOnTheBottomEdgeIsCutWhereTheFileCutsIt) {
    open(L"dark");
    click(control(TweakCommand::SetStyle, 0));  // a matte, with rounded corners
    const MatteParams params{0, 0.0f, 1.0f, 0.1f};
    const MatteGeometry g = matte_geometry(capture_w, capture_h, params);
    const PreviewMapping m =
        preview_mapping(layout.preview_area, std::uint32_t(g.canvas_width), std::uint32_t(g.canvas_height), capture_w,
                        capture_h, false, 0, 0.0f, 1.0f, 0.1f);
    ASSERT_EQ(m.factor, 1.0f);  // shown at its own size: screen pixels are the picture's
    click(control(TweakCommand::ToggleTool, 7));
    click(screen(capture_to_client(m, 1.0f, {200, capture_h - 1})));
    click(screen(capture_to_client(m, 1.0f, {40, 40})));  // off the step: no outline over it
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(save_screenshot_of("tweak-editor-step-on-bottom-edge.png", window));
    auto red = [&](float x, float y) { return screen_pixel(capture_to_client(m, 1.0f, {x, y})) == RGB(239, 68, 68); };
    // Beside the digit: the half on the capture, and none of the matte under the edge.
    EXPECT_TRUE(red(190, capture_h - 4));
    EXPECT_FALSE(red(190, capture_h + 4));
    EXPECT_FALSE(red(210, capture_h + 3));
    key(L"Escape");
    HWND box = nullptr;
    ASSERT_TRUE(wait_until([&] { return (box = owned_box(window)) != nullptr; }, 10s)) << process->output();
    PostMessageW(box, WM_COMMAND, IDYES, 0);
    std::optional<DWORD> code = process->wait_for_exit(20s);
    ASSERT_TRUE(code) << process->output();
}

// The picker's T opens the editor on the same capture, in the picker's style.
TEST_F(TweakEditorDesktop, ThePickersTweakChoiceOpensTheEditor) {
    open(L"dark", true);
    EXPECT_TRUE(wait_until([&] { return screen_pixel({5, 5}) == dark_palette.background; }, 10s));
    EXPECT_EQ(FindWindowW(L"zandroval_picker", nullptr), nullptr);
    key(L"Escape");
    std::optional<DWORD> code = process->wait_for_exit(20s);
    ASSERT_TRUE(code) << process->output();
    EXPECT_EQ(*code, 0u) << process->output();
}
