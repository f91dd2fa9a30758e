#include "workflow/scroll/host.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

#include "core/base/utf.h"
#include "workflow/scroll/pill.h"
#include "fake_page.h"

namespace {

using namespace std::chrono_literals;

// Drives the loop over a fake page: sleeping advances the fake clock, every call
// is logged in order, and hooks change the page or the keys at chosen moments.
struct FakeScroll {
    FakePage page;
    std::vector<std::string> log;
    std::vector<std::string> lines;
    std::chrono::nanoseconds clock{0};
    std::size_t grabs = 0;
    std::size_t wheels = 0;
    std::size_t finishes = 0;
    std::u16string pill_text;
    Status pill_answer;
    // Called before each grab with its number (0 = the first frame); may fail it.
    std::function<Result<RasterImage>(std::size_t grab, const FakePage& page)> grab_hook;
    // Esc is down from this Esc check on (counted from 0).
    std::optional<std::size_t> escape_from;
    std::size_t escape_checks = 0;
    bool debug = false;

    explicit FakeScroll(FakePage page) : page(std::move(page)) {}

    ScrollHost host() {
        ScrollHost h;
        h.park_pointer = [this] { log.push_back("park"); };
        h.show_pill = [this](std::u16string_view text) {
            log.push_back("pill");
            pill_text = text;
            return pill_answer;
        };
        h.set_pill_text = [this](std::u16string_view text) { pill_text = text; };
        h.finish = [this] {
            log.push_back("finish");
            ++finishes;
        };
        h.grab = [this]() -> Result<RasterImage> {
            log.push_back("grab");
            const std::size_t n = grabs++;
            if (grab_hook) return grab_hook(n, page);
            return page.frame();
        };
        h.wheel = [this] {
            log.push_back("wheel");
            ++wheels;
            page.wheel();
        };
        h.sleep = [this](std::chrono::milliseconds ms) {
            log.push_back(fmt::format("sleep {}", ms.count()));
            clock += ms;
        };
        h.pump = [this] { log.push_back("pump"); };
        h.now = [this] { return clock; };
        h.escape_down = [this] {
            const std::size_t n = escape_checks++;
            return escape_from && n >= *escape_from;
        };
        h.print_line = [this](std::string_view line) {
            log.push_back("line");
            lines.emplace_back(line);
        };
        h.debug = debug;
        return h;
    }

    Result<RasterImage> run() { return run_scroll_capture(host()); }
};

bool has_line(const FakeScroll& f, const std::string& line) {
    return std::find(f.lines.begin(), f.lines.end(), line) != f.lines.end();
}

}  // namespace

TEST(ScrollCapture, StitchesThePageWithHeaderAndFooterOnce) {
    struct Case {
        const char* what;
        std::uint32_t header, footer, rows_per_notch, content;
    };
    // Frames 40 + 230 + 30 = 300 rows: the search reaches 150 rows without the chrome
    // and 134 with it; each case's content leaves a last shift of at least 4 rows.
    const Case cases[] = {
        {"header and footer, 30 rows a step", 40, 30, 10, 230 + 30 * 20 + 17},
        {"header and footer, 6 rows a step", 40, 30, 2, 230 + 6 * 30 + 5},
        {"header and footer, 120 rows a step", 40, 30, 40, 230 + 120 * 4 + 60},
        {"no chrome", 0, 0, 10, 300 + 30 * 10 + 4},
        {"header only", 45, 0, 10, 255 + 30 * 8 + 29},
        {"footer only", 0, 50, 7, 250 + 21 * 9 + 20},
        {"content ends exactly on a step", 40, 30, 10, 230 + 30 * 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint32_t viewport = 300 - c.header - c.footer;
        FakeScroll f(FakePage(64, c.content, viewport, c.header, c.footer, c.rows_per_notch));
        Result<RasterImage> result = f.run();
        ASSERT_TRUE(result) << one_line(result.error());
        EXPECT_TRUE(*result == f.page.whole()) << result->height << " rows, the page has " << f.page.whole().height;
        const std::uint64_t steps = (c.content - viewport + 3 * c.rows_per_notch - 1) / (3 * c.rows_per_notch);
        EXPECT_TRUE(has_line(f, fmt::format("scroll capture: {} steps, 64x{}", steps, result->height)));
        EXPECT_EQ(has_line(f, fmt::format("scroll: chrome \u2014 {}px top, {}px bottom", c.header, c.footer)),
                  c.header + c.footer > 0);
        EXPECT_EQ(f.finishes, 1u);
        EXPECT_EQ(utf16_to_utf8_lossy(f.pill_text),
                  fmt::format("Scrolling capture\u2026  {} px", result->height - c.footer));
    }
}

TEST(ScrollCapture, StillPageGivesTheFirstFrameInOrder) {
    FakeScroll f(FakePage(96, 200, 200, 0, 0, 10));
    Result<RasterImage> result = f.run();
    ASSERT_TRUE(result);
    EXPECT_TRUE(*result == f.page.frame_at(0));
    // Set-up, the first frame, one step idle twice, the end; the summary after the pill is gone.
    const std::vector<std::string> expected = {"park",      "sleep 120", "pill", "pump",     "grab", "wheel",
                                               "sleep 110", "pump",      "grab", "sleep 70", "pump", "grab",
                                               "sleep 280", "pump",      "grab", "finish",   "line"};
    EXPECT_EQ(f.log, expected);
    EXPECT_EQ(f.lines, std::vector<std::string>{"scroll capture: 0 steps, 96x200"});
    EXPECT_EQ(utf16_to_utf8_lossy(f.pill_text), "Scrolling capture\u2026");
}

TEST(ScrollCapture, EscBeforeAnyStepIsACancelAndLaterKeepsWhatWasCaptured) {
    {
        FakeScroll f(FakePage(64, 2000, 230, 40, 30, 10));
        f.escape_from = 0;
        Result<RasterImage> result = f.run();
        ASSERT_FALSE(result);
        EXPECT_EQ(one_line(result.error()), "cancelled");
        EXPECT_TRUE(result.error().is_cancelled());
        EXPECT_EQ(f.wheels, 0u);
        EXPECT_EQ(f.finishes, 1u);
        EXPECT_TRUE(f.lines.empty());
    }
    {
        // Esc at the third step: two steps of 30 rows, the footer once.
        FakeScroll f(FakePage(64, 2000, 230, 40, 30, 10));
        f.escape_from = 2;
        Result<RasterImage> result = f.run();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->height, 300u + 60u);
        EXPECT_EQ(f.wheels, 2u);
        EXPECT_EQ(f.lines.back(), "scroll capture: 2 steps, 64x360");
        const RasterImage whole = f.page.whole();
        EXPECT_EQ(std::memcmp(result->pixels.data(), whole.pixels.data(), std::size_t(64 * 4) * 330), 0);
        EXPECT_EQ(std::memcmp(result->row(330), whole.row(whole.height - 30), std::size_t(64 * 4) * 30), 0);
    }
}

TEST(ScrollCapture, FirstFrameErrorsAndThePillEndOnEveryPath) {
    {
        FakeScroll f(FakePage(64, 400, 200, 0, 0, 10));
        f.grab_hook = [](std::size_t, const FakePage&) -> Result<RasterImage> { return fail("no capture frame"); };
        Result<RasterImage> result = f.run();
        ASSERT_FALSE(result);
        EXPECT_EQ(one_line(result.error()), "first frame: no capture frame");
        EXPECT_FALSE(result.error().is_cancelled());
        EXPECT_EQ(f.log.back(), "finish");
    }
    for (std::uint32_t rows : {79u, 80u}) {
        FakeScroll f(FakePage(64, 400, rows, 0, 0, 10));
        Result<RasterImage> result = f.run();
        EXPECT_EQ(result.has_value(), rows == 80) << rows;
        if (!result) {
            EXPECT_EQ(one_line(result.error()), "target too short to scroll-capture");
        }
        EXPECT_EQ(f.finishes, 1u);
    }
    {
        FakeScroll f(FakePage(64, 400, 200, 0, 0, 10));
        f.pill_answer = fail("Cannot create a top-level child window. (os error 1406)");
        Result<RasterImage> result = f.run();
        ASSERT_FALSE(result);
        EXPECT_EQ(one_line(result.error()), "Cannot create a top-level child window. (os error 1406)");
        EXPECT_EQ(f.grabs, 0u);
        EXPECT_EQ(f.log, (std::vector<std::string>{"park", "sleep 120", "pill", "finish"}));
    }
}

TEST(ScrollCapture, LaterGrabFailuresAndAResizedTargetEndWithWhatWasStitched) {
    struct Case {
        const char* what;
        std::size_t from_grab;  // grabs from this one on fail or come resized
        bool resize;
        std::uint32_t height;  // of the result
    };
    // Each step takes two grabs (after the wheel, one settle grab) while the page moves.
    const Case cases[] = {
        {"grab after the third wheel fails", 5, false, 300 + 60},
        {"settle grab fails: the step goes on with the grab before it", 2, false, 300 + 30},
        {"target resized at the third step", 5, true, 300 + 60},
        {"target resized while settling the first step", 2, true, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeScroll f(FakePage(64, 2000, 230, 40, 30, 10));
        f.grab_hook = [&c](std::size_t n, const FakePage& page) -> Result<RasterImage> {
            if (n < c.from_grab) return page.frame();
            if (!c.resize) return fail("capture failed");
            RasterImage smaller = page.frame();
            smaller.height -= 20;
            smaller.pixels.resize(smaller.pixels.size() - 20 * smaller.stride());
            return smaller;
        };
        Result<RasterImage> result = f.run();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->height, c.height);
        EXPECT_EQ(f.finishes, 1u);
    }
}

TEST(ScrollCapture, StopsAtFourHundredStepsAndFortyThousandRows) {
    {
        FakeScroll f(FakePage(64, 230 + 6 * 500, 230, 40, 30, 2));
        Result<RasterImage> result = f.run();
        ASSERT_TRUE(result);
        EXPECT_EQ(f.wheels, 400u);
        EXPECT_EQ(f.lines.back(), "scroll capture: 400 steps, 64x2700");
    }
    {
        // 270 rows after the footer is cut, 120 a step: 332 steps pass 40,000 rows,
        // then the footer comes back.
        FakeScroll f(FakePage(64, 45'000, 230, 40, 30, 40));
        Result<RasterImage> result = f.run();
        ASSERT_TRUE(result);
        EXPECT_EQ(f.wheels, 332u);
        EXPECT_EQ(result->height, 270u + 120u * 332u + 30u);
        EXPECT_TRUE(std::equal(result->pixels.begin(), result->pixels.end() - 30 * result->stride(),
                               f.page.whole().pixels.begin()));
    }
}

TEST(ScrollCapture, SettlingEndsAfterMoreThan700Milliseconds) {
    // A target that never holds still: every grab after the first is new noise.
    FakeScroll f(FakePage(64, 400, 200, 0, 0, 10));
    f.grab_hook = [](std::size_t n, const FakePage& page) -> Result<RasterImage> {
        if (n == 0) return page.frame();
        return FakePage::random_rows(64, 200, unsigned(100 + n));
    };
    Result<RasterImage> result = f.run();
    ASSERT_TRUE(result);
    // 11 x 70 ms: 700 ms is not yet more than 700 ms. Noise matches nothing.
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "sleep 70"), 11);
    EXPECT_EQ(f.grabs, 13u);
    EXPECT_TRUE(*result == f.page.frame_at(0));
}

TEST(ScrollCapture, DebugLinesOnlyWhenAsked) {
    for (bool debug : {false, true}) {
        FakeScroll f(FakePage(64, 230 + 30 * 2 + 10, 230, 40, 30, 10));
        f.debug = debug;
        ASSERT_TRUE(f.run());
        std::vector<std::string> steps;
        for (const std::string& line : f.lines)
            if (line.starts_with("step "))
                steps.push_back(line.substr(0, line.find(" idle=")) + line.substr(line.find(" view=")));
        if (!debug) {
            EXPECT_TRUE(steps.empty());
            continue;
        }
        // The view excludes the chrome once the first step decided it.
        EXPECT_EQ(steps, (std::vector<std::string>{"step 0: shift=30 score=0.00 view=0..300",
                                                   "step 1: shift=30 score=0.00 view=40..270",
                                                   "step 2: shift=10 score=0.00 view=40..270"}));
    }
}

TEST(ScrollCapture, AcceptanceRules) {
    struct Case {
        std::uint32_t shift, m;
        float score, idle;
        std::optional<std::uint32_t> previous;
        bool accepted;
    };
    const Case cases[] = {
        {4, 100, 0.0f, 10.0f, std::nullopt, true},
        {3, 100, 0.0f, 10.0f, std::nullopt, false},  // too small a move to trust
        {99, 100, 0.0f, 10.0f, std::nullopt, true},
        {100, 100, 0.0f, 10.0f, std::nullopt, false},  // the largest shift tried
        {50, 100, 26.0f, 60.0f, std::nullopt, true},
        {50, 100, 26.01f, 60.0f, std::nullopt, false},
        {50, 100, 5.0f, 10.0f, std::nullopt, false},  // not below idle / 2
        {105, 200, 11.9f, 0.0f, 120u, true},          // 8 x 15 <= 120
        {104, 200, 11.9f, 0.0f, 120u, false},
        {135, 200, 11.9f, 0.0f, 120u, true},
        {136, 200, 11.9f, 0.0f, 120u, false},
        {120, 200, 12.0f, 0.0f, 120u, false},
        {120, 200, std::numeric_limits<float>::quiet_NaN(), 100.0f, 120u, false},
    };
    for (const Case& c : cases) {
        const OverlapMatch match{.shift = c.shift, .score = c.score, .largest_shift = c.m};
        EXPECT_EQ(accept_shift(match, c.idle, c.previous), c.accepted) << c.shift << " " << c.score;
    }
}

TEST(ScrollPill, TextAndPlace) {
    EXPECT_EQ(scroll_pill_text(std::nullopt), u"Scrolling capture\u2026");
    EXPECT_EQ(scroll_pill_text(1234), u"Scrolling capture\u2026  1234 px");
    EXPECT_EQ(scroll_pill_origin(Rect{0, 0, 1280, 760}), (PillOrigin{520, 40}));
    EXPECT_EQ(scroll_pill_origin(Rect{-1920, -200, -1, 880}), (PillOrigin{-1081, -160}));
}
