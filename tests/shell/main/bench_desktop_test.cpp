// End to end: zandroval.exe --bench against a window this test shows.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <vector>

#include "core/base/winapi.h"
#include "support/painted_window_win.h"
#include "support/process_win.h"

namespace {

std::wstring temp_folder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    return std::wstring(buffer, length);
}

// Splits on '\n' and strips a trailing '\r'. rfind(prefix, 0) == 0 keeps only the lines that start
// with the prefix.
std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    }
    return out;
}

}  // namespace

TEST(BenchCommand, TimesThreeCapturesAndSavesTheLast) {
    // The client area is 157 x 101. The lookup below changes the case of the accented letters, so
    // the match is expected to ignore case beyond ASCII.
    PaintedWindow window({.title = L"Zandroval Bench Target \u00c9t\u00e9 Kx9", .rect = {220, 160, 377, 261}});
    ASSERT_NE(window.hwnd(), nullptr);
    ASSERT_TRUE(window.wait_until_on_screen());
    const std::wstring png_path = temp_folder() + L"zandroval-bench.png";
    DeleteFileW(png_path.c_str());

    ProcessResult run = run_process(zandroval_exe(), {L"--bench", L"bench target \u00e9T\u00c9 kx9"});
    ASSERT_FALSE(run.timed_out);
    ASSERT_EQ(run.exit_code, 0u) << run.stderr_text;

    std::vector<std::string> bench = lines_starting(run.stderr_text, "bench");
    // Three timed lines plus the "saved" line.
    ASSERT_EQ(bench.size(), 4u) << run.stderr_text;
    // Each timed line gives its index, the size and a duration, which may have a fraction and uses
    // the unit s, ms, µs or ns.
    const std::regex timed("bench ([123]): 157x101 in [0-9]+(\\.[0-9]+)?(s|ms|\u00b5s|ns)");
    for (int i = 0; i < 3; ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(bench[std::size_t(i)], match, timed)) << bench[std::size_t(i)];
        EXPECT_EQ(match[1].str(), std::to_string(i + 1));
    }
    EXPECT_EQ(bench[3], "bench: raw capture saved to " + utf8_from_wide_lossy(png_path));
    // The capture itself also prints one timing line per capture.
    EXPECT_EQ(lines_starting(run.stderr_text, "timing: capture 157x101 in ").size(), 3u);

    std::ifstream file(std::filesystem::path(png_path), std::ios::binary);
    ASSERT_TRUE(file.good());
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(w, 157);
    ASSERT_EQ(h, 101);
    EXPECT_EQ(channels, 4);
    // Every pixel must match the window's RGB and be fully opaque.
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = pixels + (std::size_t(y) * w + x) * 4;
            COLORREF c = window.colour_at(x, y);
            if (p[0] != GetRValue(c) || p[1] != GetGValue(c) || p[2] != GetBValue(c) || p[3] != 255) ++wrong;
        }
    stbi_image_free(pixels);
    EXPECT_EQ(wrong, 0);
    DeleteFileW(png_path.c_str());
}
