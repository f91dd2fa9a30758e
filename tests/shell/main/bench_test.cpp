/*
 * Runs run_bench and require_window against FakeBench. Its captures come from a vector in call
 * order, and its clock advances by scripted durations between each before and after read. The
 * first test shows how durations are printed: 41287700 ns as 41.2877ms, 1050000000 ns as 1.05s and
 * 250000 ns as 250µs. The last capture is the one saved. The failure tests check that an error
 * stops the command at the failing step, with only the lines printed before it.
 */
#include "shell/main/bench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/main/require_window.h"

namespace {

using namespace std::chrono_literals;

struct FakeBench {
    std::optional<WindowHandle> window = WindowHandle(42);
    // One result per capture made, served by call count. Tests supply as many as the command will
    // request.
    std::vector<Result<RasterImage>> captures;
    std::vector<std::chrono::nanoseconds> durations{41'287'700ns, 1'050'000'000ns, 250'000ns};
    Status write_result;
    std::string looked_up;
    std::vector<WindowHandle> captured;
    std::u16string written_path;
    RasterImage written;
    std::vector<std::string> lines;
    std::chrono::steady_clock::time_point clock{};
    int clock_reads = 0;

    BenchServices services() {
        return {
            .find_window =
                [this](std::string_view title) {
                    looked_up = title;
                    return window;
                },
            .capture_window =
                [this](WindowHandle w) {
                    captured.push_back(w);
                    return captures[captured.size() - 1];
                },
            .temp_folder = [] { return std::u16string(u"C:\\Temp\\"); },
            .write_png =
                [this](const std::u16string& path, const RasterImage& image) {
                    written_path = path;
                    written = image;
                    return write_result;
                },
            // Reads come in before/after pairs: each pair is one capture's duration.
            .now =
                [this] {
                    // Odd reads are the "after" read of a pair and add durations[reads/2]. Read 1
                    // adds durations[0] and read 3 adds durations[1], so each pair measures one
                    // scripted duration.
                    if (clock_reads % 2 == 1) clock += durations[std::size_t(clock_reads / 2)];
                    ++clock_reads;
                    return clock;
                },
            .print_line = [this](std::string_view line) { lines.emplace_back(line); },
        };
    }
};

}  // namespace

TEST(Bench, ThreeTimedCapturesThenTheLastOneSaved) {
    FakeBench bench;
    bench.captures = {blank_raster(3, 2), blank_raster(4, 2), blank_raster(5, 1)};
    const std::vector<std::string> operands = {"Note", "ignored"};
    ASSERT_TRUE(run_bench(operands, bench.services()).has_value());
    EXPECT_EQ(bench.looked_up, "Note");
    EXPECT_EQ(bench.captured, std::vector<WindowHandle>(3, WindowHandle(42)));
    EXPECT_EQ(bench.lines, (std::vector<std::string>{
                               "bench 1: 3x2 in 41.2877ms",
                               "bench 2: 4x2 in 1.05s",
                               "bench 3: 5x1 in 250\u00b5s",
                               "bench: raw capture saved to C:\\Temp\\zandroval-bench.png",
                           }));
    EXPECT_EQ(bench.written_path, u"C:\\Temp\\zandroval-bench.png");
    // The saved image is the third capture, 5 x 1.
    EXPECT_EQ(bench.written, blank_raster(5, 1));
}

TEST(Bench, FailuresEndTheCommandUnchanged) {
    const std::vector<std::string> title = {"Ti\"tle"};
    {
        FakeBench bench;
        bench.window.reset();
        auto result = run_bench(title, bench.services());
        ASSERT_FALSE(result);
        EXPECT_EQ(one_line(result.error()), "no visible window matching \"Ti\\\"tle\"");
    }
    {
        // The second capture fails: its error, no line for it, nothing saved.
        FakeBench bench;
        // The second capture fails, so the error passes through, only the first line is printed
        // and nothing is saved.
        bench.captures = {blank_raster(1, 1), fail(make_error("outer", make_error("inner")))};
        auto result = run_bench(title, bench.services());
        ASSERT_FALSE(result);
        EXPECT_EQ(one_line(result.error()), "outer: inner");
        EXPECT_EQ(bench.lines.size(), 1u);
        EXPECT_TRUE(bench.written_path.empty());
    }
    {
        FakeBench bench;
        bench.captures = {blank_raster(1, 1), blank_raster(1, 1), blank_raster(1, 1)};
        bench.write_result = fail("Access is denied. (os error 5)");
        auto result = run_bench(title, bench.services());
        ASSERT_FALSE(result);
        EXPECT_EQ(one_line(result.error()), "Access is denied. (os error 5)");
        // The write fails after all three timed lines, so there is no "saved" line.
        EXPECT_EQ(bench.lines.size(), 3u);
    }
}

TEST(RequireWindow, PassesTheWindowOrNamesTheTitleAsGiven) {
    EXPECT_EQ(require_window(WindowHandle(9), "x"), WindowHandle(9));
    auto missing = require_window(std::nullopt, "NoSuch\\Win\tdow");
    ASSERT_FALSE(missing);
    // The title is quoted as given: the backslash is doubled and the tab is written as \t.
    EXPECT_EQ(one_line(missing.error()), "no visible window matching \"NoSuch\\\\Win\\tdow\"");
}
