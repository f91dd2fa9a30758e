// End to end under Wine, which has no text recogniser: "zandroval.exe --ocr" and
// the picker's copy-text key against a window this test shows.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/config/config.h"
#include "support/desktop_win.h"
#include "support/painted_window_win.h"
#include "support/process_win.h"
#include "support/running_process_win.h"

namespace {

using namespace std::chrono_literals;

const wchar_t target_title[] = L"Zandroval OCR Target";

bool has_text(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::set<std::filesystem::path> capture_files() {
    const std::u16string folder = save_folder(Config{});
    std::set<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(std::wstring(folder.begin(), folder.end()), ec))
        if (entry.path().extension() == L".png") files.insert(entry.path());
    return files;
}

std::vector<std::filesystem::path> new_files(const std::set<std::filesystem::path>& before) {
    std::vector<std::filesystem::path> added;
    for (const auto& file : capture_files())
        if (!before.contains(file)) added.push_back(file);
    return added;
}

}  // namespace

TEST(OcrCommand, FailsWithTheEngineErrorWhereThereIsNoRecogniser) {
    PaintedWindow window({.title = target_title, .rect = {120, 120, 420, 300}});
    ASSERT_TRUE(window.wait_until_on_screen());
    ASSERT_TRUE(save_screenshot_of("ocr-target.png", window.hwnd()));
    ProcessResult run = run_process(zandroval_exe(), {L"--ocr", L"ocr target"}, 60s);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 1u) << run.stderr_text;
    // The system's code, whatever its message is called here.
    EXPECT_TRUE(has_text(run.stderr_text, "Error: create OCR engine\n\nCaused by:\n")) << run.stderr_text;
    EXPECT_TRUE(has_text(run.stderr_text, "(0x80040154)\n")) << run.stderr_text;
    EXPECT_FALSE(has_text(run.stderr_text, "chars ---")) << run.stderr_text;

    ProcessResult missing = run_process(zandroval_exe(), {L"--ocr"}, 60s);
    EXPECT_EQ(missing.exit_code, 1u);
    EXPECT_EQ(first_line(missing.stderr_text), "Error: --ocr needs a title substring");
}

TEST(OcrCommand, PickerCopyTextFailsAndKeepsTheAutoCopyThatTheClipboardOffers) {
    PaintedWindow window({.title = target_title, .rect = {160, 100, 460, 300}});
    ASSERT_TRUE(window.wait_until_on_screen());
    save_config(Config{});
    const auto before = capture_files();
    auto running = std::async(std::launch::async, [] {
        return run_process(zandroval_exe(), {L"--once", L"--window", L"ocr target"}, 90s);
    });
    // The picker is up and the auto-copy has saved its file and put it on the
    // clipboard before C is pressed.
    ASSERT_TRUE(wait_until([] { return FindWindowW(L"zandroval_picker", nullptr) != nullptr; }, 30s));
    ASSERT_TRUE(wait_until([&] { return !new_files(before).empty(); }, 30s));
    HWND picker = FindWindowW(L"zandroval_picker", nullptr);
    ASSERT_TRUE(save_screenshot_of("ocr-picker.png", picker));
    ASSERT_TRUE(focus_when_shown(L"zandroval_picker", L"pick a matte"));
    std::this_thread::sleep_for(300ms);
    xdotool({L"key", L"c"});
    ProcessResult run = running.get();
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 1u) << run.stderr_text;
    // Said as the tweak editor says it: a later step's failure, with its own context.
    EXPECT_TRUE(has_text(run.stderr_text, "Error: ocr failed\n")) << run.stderr_text;
    EXPECT_TRUE(has_text(run.stderr_text, "0: create OCR engine\n")) << run.stderr_text;
    EXPECT_TRUE(has_text(run.stderr_text, "(0x80040154)\n")) << run.stderr_text;
    EXPECT_FALSE(has_text(run.stderr_text, "ocr: ")) << run.stderr_text;
    // No text replaced the clipboard's file drop, so the file it names stays.
    const std::vector<std::filesystem::path> added = new_files(before);
    ASSERT_EQ(added.size(), 1u) << run.stderr_text;
    EXPECT_TRUE(added[0].wstring().ends_with(L"-adaptive.png"));
}
