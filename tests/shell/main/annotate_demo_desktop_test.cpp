// End to end: zandroval.exe --annotate-demo against a window this test shows.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/base/winapi.h"
#include "support/painted_window_win.h"
#include "support/process_win.h"

namespace {

std::wstring temp_folder() {
    // GetTempPathW returns the length without the terminator, and the path ends in a backslash. So
    // file names are appended directly.
    wchar_t buffer[MAX_PATH + 1] = {};
    DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    return std::wstring(buffer, length);
}

}  // namespace

TEST(AnnotateDemoCommand, SavedPictureDiffersFromTheWindowWhereAnnotationsLie) {
    // 400 x 300: the samples' fractions land on whole pixels.
    PaintedWindow window({.title = L"Zandroval Annotate Target Wq4", .rect = {200, 150, 600, 450}});
    ASSERT_NE(window.hwnd(), nullptr);
    ASSERT_TRUE(window.wait_until_on_screen());
    const std::wstring png_path = temp_folder() + L"zandroval-annotate-demo.png";
    DeleteFileW(png_path.c_str());

    // The title is given in lower case, so the command is expected to match a substring of the
    // window title regardless of case.
    ProcessResult run = run_process(zandroval_exe(), {L"--annotate-demo", L"annotate target wq4"});
    ASSERT_FALSE(run.timed_out);
    ASSERT_EQ(run.exit_code, 0u) << run.stderr_text;
    EXPECT_NE(run.stderr_text.find("saved " + utf8_from_wide_lossy(png_path) + "\n"), std::string::npos)
        << run.stderr_text;

    std::ifstream file(std::filesystem::path(png_path), std::ios::binary);
    ASSERT_TRUE(file.good());
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(w, 400);
    ASSERT_EQ(h, 300);
    // Compares the saved pixel's RGB with the window's colour at the same client point. Alpha is
    // ignored.
    auto same = [&](int x, int y) {
        const unsigned char* p = pixels + (std::size_t(y) * w + x) * 4;
        const COLORREF c = window.colour_at(x, y);
        return p[0] == GetRValue(c) && p[1] == GetGValue(c) && p[2] == GetBValue(c);
    };
    struct Probe {
        int x, y;
        const char* what;
    };
    // Points the samples leave alone must match the window, and each point in `drawn` below must
    // differ from it.
    const Probe untouched[] = {{8, 6, "top-left corner"},
                               {392, 294, "bottom-right corner"},
                               {300, 280, "below the blur"},
                               {120, 10, "above the line"}};
    for (const Probe& p : untouched) EXPECT_TRUE(same(p.x, p.y)) << p.what;
    const Probe drawn[] = {{100, 36, "line"},    {220, 120, "box edge"}, {80, 165, "step 1"},
                           {200, 186, "step 2"}, {120, 172, "arrow"},    {380, 48, "oval edge"}};
    for (const Probe& p : drawn) EXPECT_FALSE(same(p.x, p.y)) << p.what;
    int mark_same = 0, text_changed = 0;
    // The highlighter block is 147 x 23 = 3381 pixels, and every one must differ from the window.
    for (int y = 85; y < 108; ++y)
        for (int x = 33; x < 180; ++x) mark_same += same(x, y) ? 1 : 0;
    // The text block is 152 x 24 = 3648 pixels, of which more than 100 must differ.
    for (int y = 246; y < 270; ++y)
        for (int x = 48; x < 200; ++x) text_changed += same(x, y) ? 0 : 1;
    EXPECT_EQ(mark_same, 0) << "every highlighted pixel is tinted";
    EXPECT_GT(text_changed, 100) << "the text and its halo";
    stbi_image_free(pixels);
    // Removes the picture so later runs start without it.
    DeleteFileW(png_path.c_str());
}
