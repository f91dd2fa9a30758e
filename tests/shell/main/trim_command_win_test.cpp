// "--trim-test" end to end on the colour-bar fixture: under Wine the probe works
// (through the reader's NV12 stand-in) and the trim fails at the sink writer.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/process_win.h"

TEST(TrimTestCommandRun, PrintsTheProbeLineThenFailsAtWinesSinkWriter) {
    const std::string fixture = ZANDROVAL_BARS_MP4;
    if (fixture.empty()) GTEST_SKIP() << "no ffmpeg on the build machine: no fixture";
    const std::wstring input = wine_path(fixture.c_str());
    const std::filesystem::path output = std::filesystem::path(input).replace_extension(L"trim.mp4");
    std::filesystem::remove(output);

    const ProcessResult result = run_process(zandroval_exe(), {L"--trim-test", input, L"0.5", L"1.5"});
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 1u);
    // About 2 s (the audio's priming may add a few hundredths); a 6-pixel strip asks for three.
    const std::string probe = first_line(result.stderr_text);
    EXPECT_TRUE(probe.starts_with("probe: 2.0") && probe.ends_with("s, 3 thumbs")) << result.stderr_text;
    EXPECT_NE(result.stderr_text.find("Error: create sink writer"), std::string::npos) << result.stderr_text;
    EXPECT_FALSE(std::filesystem::exists(output));
}
