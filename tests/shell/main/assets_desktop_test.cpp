// End to end: "zandroval.exe --assets" against a window this test shows.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/painted_window_win.h"
#include "support/process_win.h"

namespace {

TEST(AssetsCommand, WritesEveryStyleAndTheRawCapture) {
    // A 160 x 120 window, which the None file must keep as its size.
    PaintedWindow window({.title = L"Zandroval Assets Target", .rect = {200, 150, 360, 270}});
    ASSERT_TRUE(window.wait_until_on_screen());
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    const std::filesystem::path root = std::filesystem::path(temp) / L"zandroval-assets-test";
    // The root is removed first, so files left by an earlier run cannot satisfy the existence
    // checks. The folder is two levels deep to make the command create both.
    std::filesystem::remove_all(root);
    const std::filesystem::path folder = root / L"deep" / L"er";

    ProcessResult run = run_process(zandroval_exe(), {L"--assets", L"assets target", folder.wstring()});
    ASSERT_EQ(run.exit_code, 0u) << run.stderr_text;
    // Each of the seven styles gets a matte-<style>.png file.
    for (const wchar_t* style : {L"adaptive", L"deep", L"aurora", L"slate", L"paper", L"pop", L"none"}) {
        std::filesystem::path file = folder / (std::wstring(L"matte-") + style + L".png");
        EXPECT_TRUE(std::filesystem::exists(file)) << file.string();
    }
    EXPECT_TRUE(std::filesystem::exists(folder / L"raw.png"));
    // The None file is the capture itself, not upscaled.
    EXPECT_NE(run.stderr_text.find("matte-none.png 160x120"), std::string::npos) << run.stderr_text;
    // raw.png is written but never mentioned on stderr.
    EXPECT_EQ(run.stderr_text.find("raw.png"), std::string::npos);

    // The folder is made before the lookup fails.
    std::filesystem::path other = root / L"made-anyway";
    // A title that matches no window must still leave the requested folder created.
    ProcessResult missing = run_process(zandroval_exe(), {L"--assets", L"no such window here", other.wstring()});
    EXPECT_EQ(missing.exit_code, 1u);
    EXPECT_TRUE(std::filesystem::is_directory(other));
    std::filesystem::remove_all(root);
}

}  // namespace
