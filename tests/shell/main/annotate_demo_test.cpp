/*
 * Runs run_annotate_demo against FakeDemo, whose service lambdas record the looked-up title, the
 * written path and image, the printed lines and the text rasterizer's calls. The default capture
 * is a 400 x 300 white raster. Drawn pixels can therefore be checked at fixed points, and
 * untouched ones stay white. The failure test changes one field per block and checks that the
 * error passes through unchanged and that later steps did not happen.
 */
#include "shell/main/annotate_demo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/annotate/test_support.h"
#include "support/fake_text_mask.h"

namespace {

struct FakeDemo {
    // By default a window is found. Resetting this makes find_window report none.
    std::optional<WindowHandle> window = WindowHandle(7);
    Result<RasterImage> capture = filled_raster(400, 300, {255, 255, 255, 255});
    // Left default-constructed in the success test, which expects the run to succeed.
    Status write_result;
    std::string looked_up;
    std::u16string written_path;
    RasterImage written;
    std::vector<std::string> lines;
    FakeTextRasterizer text;

    // The lambdas capture this, so the services must not outlive the FakeDemo.
    AnnotateDemoServices services() {
        return {
            .find_window =
                [this](std::string_view title) {
                    looked_up = title;
                    return window;
                },
            .capture_window = [this](WindowHandle) { return capture; },
            .temp_folder = [] { return std::u16string(u"C:\\Temp\\"); },
            .write_png =
                [this](const std::u16string& path, const RasterImage& image) {
                    written_path = path;
                    written = image;
                    return write_result;
                },
            .rasterize_text = text.bind(),
            .print_line = [this](std::string_view line) { lines.emplace_back(line); },
        };
    }
};

TEST(AnnotateDemo, DrawsTheSamplesOnTheCaptureAndSavesIt) {
    FakeDemo demo;
    // Only the first operand is used as the title.
    const std::vector<std::string> operands = {"Note", "ignored"};
    ASSERT_TRUE(run_annotate_demo(operands, demo.services()).has_value());
    EXPECT_EQ(demo.looked_up, "Note");
    // The file name is appended to temp_folder's result, which already ends in a backslash.
    EXPECT_EQ(demo.written_path, u"C:\\Temp\\zandroval-annotate-demo.png");
    EXPECT_EQ(demo.lines, std::vector<std::string>{"saved C:\\Temp\\zandroval-annotate-demo.png"});
    // The text first, then the two step numbers, at scale 1 and size 1.
    EXPECT_EQ(demo.text.calls,
              (std::vector<std::pair<std::string, std::int32_t>>{{"the bug is here", 21}, {"1", 16}, {"2", 16}}));

    const RasterImage& out = demo.written;
    ASSERT_EQ(out.width, 400u);
    ASSERT_EQ(out.height, 300u);
    // pixel_at(out, x, y) is checked only at points with a known colour from the samples. (5, 5)
    // must stay the white of the capture.
    EXPECT_EQ(pixel_at(out, 106, 96), (Rgba{253, 232, 178, 255}));  // amber highlighter
    EXPECT_EQ(pixel_at(out, 100, 35), (Rgba{245, 245, 245, 255}));  // near-white line at 0.12 H
    EXPECT_EQ(pixel_at(out, 80, 153), (Rgba{239, 68, 68, 255}));    // step 1's disc
    EXPECT_EQ(pixel_at(out, 5, 5), (Rgba{255, 255, 255, 255}));     // nothing drawn here
}

TEST(AnnotateDemo, FailuresEndTheCommandUnchanged) {
    {
        FakeDemo demo;
        demo.window.reset();
        const std::vector<std::string> title = {"Ti\"tle"};
        auto result = run_annotate_demo(title, demo.services());
        ASSERT_FALSE(result);
        // The title is quoted with its inner quote escaped.
        EXPECT_EQ(one_line(result.error()), "no visible window matching \"Ti\\\"tle\"");
    }
    {
        FakeDemo demo;
        demo.capture = std::unexpected(make_error("capture: frame timeout", make_error("inner")));
        const std::vector<std::string> title = {"x"};
        auto result = run_annotate_demo(title, demo.services());
        ASSERT_FALSE(result);
        // Nested errors are joined with ": " by one_line, and nothing is written after a failed
        // capture.
        EXPECT_EQ(one_line(result.error()), "capture: frame timeout: inner");
        EXPECT_TRUE(demo.written_path.empty());
    }
    {
        FakeDemo demo;
        demo.write_result = std::unexpected(make_error("Access is denied. (os error 5)"));
        const std::vector<std::string> title = {"x"};
        auto result = run_annotate_demo(title, demo.services());
        ASSERT_FALSE(result);
        EXPECT_EQ(one_line(result.error()), "Access is denied. (os error 5)");
        // A failed write prints no "saved" line.
        EXPECT_TRUE(demo.lines.empty());
    }
}

}  // namespace
