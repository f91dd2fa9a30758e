// End to end: zandroval.exe --scroll-test against a page this test shows and
// scrolls. Under Wine the pill is not left out of captures (display affinity
// fails there), so the page lies away from it.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "core/base/winapi.h"
#include "support/desktop_win.h"
#include "support/process_win.h"
#include "support/running_process_win.h"
#include "support/scroll_page_win.h"

namespace {

using namespace std::chrono_literals;

std::wstring temp_folder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    return std::wstring(buffer, length);
}

bool on_screen(const ScrollPage& page) {
    HDC screen = GetDC(nullptr);
    const POINT o = page.options().origin;
    const bool shown = GetPixel(screen, o.x + 5, o.y + 5) == ScrollPage::page_colour(page.options(), 5, 5) &&
                       GetPixel(screen, o.x + 7, o.y + 100) == ScrollPage::page_colour(page.options(), 7, 100);
    ReleaseDC(nullptr, screen);
    return shown;
}

// Sets an environment variable for this process and the programs it starts.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) { SetEnvironmentVariableW(name, value); }
    ~ScopedVariable() { SetEnvironmentVariableW(name_, nullptr); }

private:
    const wchar_t* name_;
};

std::vector<unsigned char> read_bytes(const std::wstring& path) {
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Esc held down on the X server from construction until the object ends. Measured
// under Wine 8: a key held with SendInput shows in this process's GetAsyncKeyState
// but not in the program's; one held on the X server shows in the program's.
class HeldEscape {
public:
    HeldEscape() { xdotool({L"keydown", L"Escape"}); }
    ~HeldEscape() { xdotool({L"keyup", L"Escape"}); }
    HeldEscape(const HeldEscape&) = delete;
    HeldEscape& operator=(const HeldEscape&) = delete;
};

// "" when every row of the picture is the expected one, else the first that is not.
std::string differing_rows(const unsigned char* pixels, const std::vector<std::uint8_t>& expected, int w, int h) {
    int wrong_rows = 0, first_wrong = -1;
    for (int y = 0; y < h; ++y) {
        if (std::memcmp(pixels + std::size_t(y) * w * 4, expected.data() + std::size_t(y) * w * 4,
                        std::size_t(w) * 4) != 0) {
            ++wrong_rows;
            if (first_wrong < 0) first_wrong = y;
        }
    }
    if (wrong_rows == 0) return "";
    return fmt::format("{} rows differ, the first is {}", wrong_rows, first_wrong);
}

POINT cursor_position() {
    POINT at{};
    GetCursorPos(&at);
    return at;
}

// The page on the screen, no picture left from an earlier run, the pointer away
// from the page (the capture puts it back there).
class ScrollTestDesktop : public testing::Test {
protected:
    void show(const wchar_t* title) {
        page_ = std::make_unique<ScrollPage>(ScrollPageOptions{.title = title});
        ASSERT_NE(page_->hwnd(), nullptr);
        ASSERT_TRUE(wait_until([&] { return on_screen(*page_); }, 10s));
        DeleteFileW(png_path_.c_str());
        ASSERT_TRUE(move_pointer(900, 600));
        pointer_ = cursor_position();
    }
    void TearDown() override { DeleteFileW(png_path_.c_str()); }

    const std::wstring png_path_ = temp_folder() + L"zandroval-scroll.png";
    std::unique_ptr<ScrollPage> page_;
    POINT pointer_{};
};

}  // namespace

TEST_F(ScrollTestDesktop, StitchesTheScrolledPageWithHeaderAndFooterOnce) {
    ASSERT_NO_FATAL_FAILURE(show(L"Zandroval Scroll Page Kx7"));
    const ScrollPage& page = *page_;
    const std::wstring& png_path = png_path_;
    // Set with the empty value: the per-step lines are written all the same.
    ScopedVariable debug(L"ZANDROVAL_SCROLL_DEBUG", L"");

    auto run = RunningProcess::start(zandroval_exe(), {L"--scroll-test", L"scroll page kx7"});
    ASSERT_NE(run, nullptr);
    // The pill, seen as the user sees it, while the capture runs.
    const bool pill_seen = wait_until([] { return FindWindowW(L"zandroval_scrollpill", nullptr) != nullptr; }, 20s);
    if (pill_seen) save_screenshot("scroll-test-running.png");
    const std::optional<DWORD> exit_code = run->wait_for_exit(90s);
    ASSERT_TRUE(exit_code.has_value()) << run->output();
    const std::string out = run->output();
    ASSERT_EQ(*exit_code, 0u) << out;
    EXPECT_TRUE(pill_seen);
    EXPECT_EQ(FindWindowW(L"zandroval_scrollpill", nullptr), nullptr);
    EXPECT_EQ(cursor_position().x, pointer_.x);
    EXPECT_EQ(cursor_position().y, pointer_.y);

    const ScrollPageOptions& o = page.options();
    const int rows = o.header + o.content_rows + o.footer;
    EXPECT_NE(out.find("scroll: chrome \u2014 40px top, 30px bottom\n"), std::string::npos) << out;
    // One notch first, then three a step.
    EXPECT_NE(out.find("step 0: shift=10 score=0.00"), std::string::npos) << out;
    EXPECT_NE(out.find("step 1: shift=30 score=0.00"), std::string::npos) << out;
    EXPECT_NE(out.find("view=40..370\n"), std::string::npos) << out;
    EXPECT_NE(out.find(fmt::format("scroll capture: 14 steps, 320x{}\n", rows)), std::string::npos) << out;
    EXPECT_NE(out.find(fmt::format("saved 320x{} -> {}\n", rows, utf8_from_wide_lossy(png_path))), std::string::npos)
        << out;

    const std::vector<unsigned char> bytes = read_bytes(png_path);
    ASSERT_FALSE(bytes.empty());
    std::ofstream(std::filesystem::path(wine_path((artifacts_dir() + "/scroll-test-stitched.png").c_str())),
                  std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, o.width);
    ASSERT_EQ(h, rows);
    EXPECT_EQ(differing_rows(pixels, page.whole_page(), w, h), "");
    stbi_image_free(pixels);
}

TEST_F(ScrollTestDesktop, EscHeldBeforeTheFirstStepIsCancelled) {
    ASSERT_NO_FATAL_FAILURE(show(L"Zandroval Scroll Page Qz3"));

    ProcessResult run;
    {
        // Held since before the pill took Esc: the key's state shows it.
        HeldEscape escape;
        run = run_process(zandroval_exe(), {L"--scroll-test", L"scroll page qz3"}, 60s);
    }
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 1u) << run.stderr_text;
    EXPECT_NE(run.stderr_text.find("Error: cancelled\n"), std::string::npos) << run.stderr_text;
    EXPECT_EQ(run.stderr_text.find("saved "), std::string::npos) << run.stderr_text;
    EXPECT_EQ(page_->offset(), 0) << "no wheel input was sent";
    EXPECT_EQ(GetFileAttributesW(png_path_.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(cursor_position().x, pointer_.x);
    EXPECT_EQ(cursor_position().y, pointer_.y);
}

TEST_F(ScrollTestDesktop, EscTappedDuringAStepEndsTheCaptureThereWithItsSteps) {
    ASSERT_NO_FATAL_FAILURE(show(L"Zandroval Scroll Page Tp5"));
    // Global hotkeys reach a program only while a Wine window has the X focus.
    // The page never becomes the foreground window (it is shown without activation),
    // but its X window can hold the focus.
    const ProcessResult focused = xdotool({L"search", L"--name", L"Zandroval Scroll Page Tp5", L"windowfocus"});
    ASSERT_EQ(focused.exit_code, 0u) << focused.stderr_text;
    ScopedVariable debug(L"ZANDROVAL_SCROLL_DEBUG", L"");

    auto run = RunningProcess::start(zandroval_exe(), {L"--scroll-test", L"scroll page tp5"});
    ASSERT_NE(run, nullptr);
    // The third step's wheel input: one notch (10 rows), three (40), three (70).
    // Polled closely: a step lasts a few hundred milliseconds.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (page_->offset() < 70 && std::chrono::steady_clock::now() < deadline) Sleep(1);
    const int before = page_->offset();
    ASSERT_GE(before, 70) << run->output();
    // A tap: down and up again within a few milliseconds, long before the step ends.
    const ProcessResult tapped = xdotool({L"key", L"Escape"});
    const int after = page_->offset();
    ASSERT_EQ(tapped.exit_code, 0u) << tapped.stderr_text;
    const std::optional<DWORD> exit_code = run->wait_for_exit(60s);
    ASSERT_TRUE(exit_code.has_value()) << run->output();
    const std::string out = run->output();
    ASSERT_EQ(*exit_code, 0u) << out;

    // The step the tap came in is finished and kept; no wheel input follows it.
    const int steps = before == 70 && after == 70 ? 3 : 4;
    EXPECT_EQ(before, 70) << out;
    EXPECT_EQ(page_->offset(), after) << out;
    const ScrollPageOptions& o = page_->options();
    const int stitched = o.header + o.viewport + page_->offset();
    const int rows = stitched + o.footer;
    EXPECT_NE(out.find(fmt::format("scroll capture: {} steps, 320x{}\n", steps, rows)), std::string::npos) << out;
    EXPECT_EQ(FindWindowW(L"zandroval_scrollpill", nullptr), nullptr);
    EXPECT_EQ(cursor_position().x, pointer_.x);
    EXPECT_EQ(cursor_position().y, pointer_.y);

    const std::vector<unsigned char> bytes = read_bytes(png_path_);
    ASSERT_FALSE(bytes.empty());
    std::ofstream(std::filesystem::path(wine_path((artifacts_dir() + "/scroll-test-esc-stitched.png").c_str())),
                  std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(w, o.width);
    ASSERT_EQ(h, rows);
    // The page's first rows down to the last step, then its footer once.
    const std::vector<std::uint8_t> whole = page_->whole_page();
    std::vector<std::uint8_t> expected(whole.begin(), whole.begin() + std::ptrdiff_t(stitched) * w * 4);
    expected.insert(expected.end(), whole.end() - std::ptrdiff_t(o.footer) * w * 4, whole.end());
    EXPECT_EQ(differing_rows(pixels, expected, w, h), "");
    stbi_image_free(pixels);
}
