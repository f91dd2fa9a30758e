#include "workflow/scroll/host.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <numeric>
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
    // The notches of each wheel input in turn.
    std::vector<std::int32_t> notches;
    std::size_t finishes = 0;
    std::u16string pill_text;
    Status pill_answer;
    // Called before each grab with its number (0 = the first frame); may fail it.
    std::function<Result<RasterImage>(std::size_t grab, const FakePage& page)> grab_hook;
    // Esc counts as pressed from this Esc check on (counted from 0).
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
        h.wheel = [this](std::int32_t n) {
            log.push_back(fmt::format("wheel {}", n));
            ++wheels;
            notches.push_back(n);
            page.wheel(n);
        };
        h.sleep = [this](std::chrono::milliseconds ms) {
            log.push_back(fmt::format("sleep {}", ms.count()));
            clock += ms;
        };
        h.pump = [this] { log.push_back("pump"); };
        h.now = [this] { return clock; };
        h.escape_pressed = [this] {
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
        std::uint64_t steps;
    };
    // Frames 40 + 230 + 30 = 300 rows: the search reaches 150 rows without the chrome
    // and 134 with it, so after the first one-notch step a page of up to 29 rows a
    // notch takes three notches a step; each case's content leaves a last shift of at
    // least 4 rows.
    const Case cases[] = {
        {"header and footer, 10 rows a notch, 30 a step", 40, 30, 10, 230 + 10 + 30 * 20 + 17, 22},
        {"header and footer, 4 rows a notch: the smallest shift trusted", 40, 30, 4, 230 + 4 + 12 * 15 + 5, 17},
        {"header and footer, 40 rows a notch, two a step", 40, 30, 40, 230 + 40 + 80 * 6 + 20, 8},
        {"no chrome", 0, 0, 10, 300 + 10 + 30 * 9 + 24, 11},
        {"header only", 45, 0, 10, 255 + 10 + 30 * 8 + 19, 10},
        {"footer only", 0, 50, 7, 250 + 7 + 21 * 9 + 13, 11},
        {"content ends exactly on a step", 40, 30, 10, 230 + 10 + 30 * 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint32_t viewport = 300 - c.header - c.footer;
        FakeScroll f(FakePage(64, c.content, viewport, c.header, c.footer, c.rows_per_notch));
        Result<RasterImage> result = f.run();
        ASSERT_TRUE(result) << one_line(result.error());
        EXPECT_TRUE(*result == f.page.whole()) << result->height << " rows, the page has " << f.page.whole().height;
        EXPECT_TRUE(has_line(f, fmt::format("scroll capture: {} steps, 64x{}", c.steps, result->height)))
            << f.lines.back();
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
    const std::vector<std::string> expected = {"park",      "sleep 120", "pill", "pump",     "grab", "wheel 1",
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
        // Esc at the third step: steps of one notch (10 rows) and three (30), the footer once.
        FakeScroll f(FakePage(64, 2000, 230, 40, 30, 10));
        f.escape_from = 2;
        Result<RasterImage> result = f.run();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->height, 300u + 40u);
        EXPECT_EQ(f.notches, (std::vector<std::int32_t>{1, 3}));
        EXPECT_EQ(f.lines.back(), "scroll capture: 2 steps, 64x340");
        const RasterImage whole = f.page.whole();
        EXPECT_EQ(std::memcmp(result->pixels.data(), whole.pixels.data(), std::size_t(64 * 4) * 310), 0);
        EXPECT_EQ(std::memcmp(result->row(310), whole.row(whole.height - 30), std::size_t(64 * 4) * 30), 0);
    }
    {
        // Pressed while a step that went too far is scrolled back: the three steps
        // before it stay, and the step is not taken again.
        FakePage page(64, 3000, 600, 0, 0, 60);
        page.grows_at_wheel = 3;
        page.grown_rows_per_notch = 150;
        FakeScroll f(std::move(page));
        f.escape_from = 4;
        Result<RasterImage> result = f.run();
        ASSERT_TRUE(result);
        EXPECT_EQ(f.notches, (std::vector<std::int32_t>{1, 3, 3, 3, -3}));
        EXPECT_EQ(f.lines.back(), "scroll capture: 3 steps, 64x1020");
        EXPECT_TRUE(std::equal(result->pixels.begin(), result->pixels.end(), f.page.whole().pixels.begin()));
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
    // Each step takes two grabs (after the wheel, one settle grab) while the page
    // moves; the first step moves 10 rows, the next ones 30.
    const Case cases[] = {
        {"grab after the third wheel fails", 5, false, 300 + 40},
        {"settle grab fails: the step goes on with the grab before it", 2, false, 300 + 10},
        {"target resized at the third step", 5, true, 300 + 40},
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

// Pages that scroll by their own number of rows a notch, seen through regions
// without chrome. The step starts at one notch and takes a notch more while three
// notches' worth stays within two thirds of the largest shift searched (150 rows
// of 300-row frames, 250 of 500, 350 of 700, 450 of 900, 300 of 600).
TEST(ScrollCapture, FollowsEveryPageByAStepItCanMatch) {
    struct Case {
        const char* what;
        std::uint32_t rows_per_notch, region, content;
        std::optional<std::size_t> grows_at_wheel;  // to 150 rows a notch
        // The wheel inputs' notches, in order; then the accepted steps and the
        // stitched rows (all the page when content_rows, else its first rows), or the error.
        std::vector<std::int32_t> notches;
        std::uint64_t steps;
        std::uint32_t rows;
        const char* error;
    };
    // n one-notch steps, then the last wheel input, which finds the page at its end:
    // the short last step measured few rows a notch.
    const auto ones = [](std::size_t n, std::int32_t last) {
        std::vector<std::int32_t> notches(n, 1);
        notches.push_back(last);
        return notches;
    };
    const Case cases[] = {
        {"an editor, 60 rows a notch, 300-row region", 60, 300, 300 + 60 * 20 + 30, {}, ones(21, 3), 21, 1530, nullptr},
        {"a browser at 100 %: 100 rows a notch, 500 rows",
         100,
         500,
         500 + 100 * 10 + 50,
         {},
         ones(11, 3),
         11,
         1550,
         nullptr},
        {"at 125 %: 125 rows a notch, 700 rows", 125, 700, 700 + 125 * 8 + 60, {}, ones(9, 3), 9, 1760, nullptr},
        {"at 150 %: 150 rows a notch, 900 rows: two notches a step",
         150,
         900,
         900 + 150 + 300 * 5 + 70,
         {},
         {1, 2, 2, 2, 2, 2, 2, 3},
         7,
         2620,
         nullptr},
        {"a page at its end", 60, 300, 300, {}, {1}, 0, 300, nullptr},
        {"one screen a notch", 300, 300, 3000, {}, {1}, 0, 0, "scroll capture: the content moved too far to follow"},
        {"a page that scrolls faster from the fourth wheel input on",
         60,
         600,
         600 + 420 + 150 + 150 * 4 + 40,
         3,
         {1, 3, 3, 3, -3, 1, 1, 1, 1, 1, 1, 3},
         9,
         1810,
         nullptr},
        {"60 rows a notch, 30,000 rows: more than 400 steps",
         60,
         300,
         30'000,
         {},
         std::vector<std::int32_t>(496, 1),
         495,
         30'000,
         nullptr},
        {"60 rows a notch, 45,000 rows: the row limit",
         60,
         300,
         45'000,
         {},
         std::vector<std::int32_t>(662, 1),
         662,
         40'020,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePage page(64, c.content, c.region, 0, 0, c.rows_per_notch);
        page.grows_at_wheel = c.grows_at_wheel;
        page.grown_rows_per_notch = 150;
        FakeScroll f(std::move(page));
        Result<RasterImage> result = f.run();
        EXPECT_EQ(f.notches, c.notches);
        if (c.error != nullptr) {
            ASSERT_FALSE(result);
            EXPECT_EQ(one_line(result.error()), c.error);
            EXPECT_FALSE(result.error().is_cancelled());
            EXPECT_TRUE(f.lines.empty());
            continue;
        }
        ASSERT_TRUE(result) << one_line(result.error());
        EXPECT_EQ(f.lines.back(), fmt::format("scroll capture: {} steps, 64x{}", c.steps, c.rows));
        ASSERT_EQ(result->height, c.rows);
        const RasterImage whole = f.page.whole();
        EXPECT_TRUE(std::equal(result->pixels.begin(), result->pixels.end(), whole.pixels.begin()));
    }
}

TEST(ScrollCapture, StopsAt1200NotchesAndFortyThousandRows) {
    {
        // 4 rows a notch: one notch, then 399 steps of three, then the two notches left.
        FakeScroll f(FakePage(64, 230 + 4 * 1500, 230, 40, 30, 4));
        Result<RasterImage> result = f.run();
        ASSERT_TRUE(result);
        ASSERT_EQ(f.notches.size(), 401u);
        EXPECT_EQ(std::accumulate(f.notches.begin(), f.notches.end(), 0), 1200);
        EXPECT_EQ(f.notches.back(), 2);
        EXPECT_EQ(f.lines.back(), "scroll capture: 401 steps, 64x5100");
        const RasterImage whole = f.page.whole();
        EXPECT_TRUE(
            std::equal(result->pixels.begin(), result->pixels.end() - 30 * result->stride(), whole.pixels.begin()));
    }
    {
        // 270 rows after the footer is cut, then 40 and 80 a step: 498 steps pass
        // 40,000 rows, then the footer comes back.
        FakeScroll f(FakePage(64, 45'000, 230, 40, 30, 40));
        Result<RasterImage> result = f.run();
        ASSERT_TRUE(result);
        EXPECT_EQ(f.wheels, 498u);
        EXPECT_EQ(result->height, 270u + 40u + 80u * 497u + 30u);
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
    // 11 x 70 ms: 700 ms is not yet more than 700 ms. Noise matches nothing: the
    // picture moved, and nothing could be stitched.
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "sleep 70"), 11);
    EXPECT_EQ(f.grabs, 13u);
    ASSERT_FALSE(result);
    EXPECT_EQ(one_line(result.error()), "scroll capture: the content moved too far to follow");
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
        EXPECT_EQ(steps, (std::vector<std::string>{"step 0: shift=10 score=0.00 view=0..300",
                                                   "step 1: shift=30 score=0.00 view=40..270",
                                                   "step 2: shift=30 score=0.00 view=40..270"}));
    }
}

TEST(ScrollCapture, AcceptanceRules) {
    struct Case {
        std::uint32_t shift, m;
        float score, idle;
        std::optional<StepShift> previous;
        std::uint32_t notches;
        bool accepted;
    };
    const StepShift p120{.shift = 120, .notches = 1};
    const Case cases[] = {
        {4, 100, 0.0f, 10.0f, std::nullopt, 1, true},
        {3, 100, 0.0f, 10.0f, std::nullopt, 1, false},  // too small a move to trust
        {99, 100, 0.0f, 10.0f, std::nullopt, 1, true},
        {100, 100, 0.0f, 10.0f, std::nullopt, 1, false},  // the largest shift tried
        {50, 100, 26.0f, 60.0f, std::nullopt, 1, true},
        {50, 100, 26.01f, 60.0f, std::nullopt, 1, false},
        {50, 100, 5.0f, 10.0f, std::nullopt, 1, false},  // not below idle / 2
        {105, 200, 11.9f, 0.0f, p120, 1, true},          // 8 x 15 <= 120
        {104, 200, 11.9f, 0.0f, p120, 1, false},
        {135, 200, 11.9f, 0.0f, p120, 1, true},
        {136, 200, 11.9f, 0.0f, p120, 1, false},
        {120, 200, 12.0f, 0.0f, p120, 1, false},
        {120, 200, std::numeric_limits<float>::quiet_NaN(), 100.0f, p120, 1, false},
        // Against the previous shift per notch times this step's notches: 120 over
        // three notches expects 40 from one (35 ... 45) and 80 from two (70 ... 90).
        {35, 200, 11.9f, 0.0f, StepShift{120, 3}, 1, true},
        {34, 200, 11.9f, 0.0f, StepShift{120, 3}, 1, false},
        {45, 200, 11.9f, 0.0f, StepShift{120, 3}, 1, true},
        {46, 200, 11.9f, 0.0f, StepShift{120, 3}, 1, false},
        {90, 200, 11.9f, 0.0f, StepShift{120, 3}, 2, true},
        {91, 200, 11.9f, 0.0f, StepShift{120, 3}, 2, false},
        {120, 200, 11.9f, 0.0f, StepShift{120, 3}, 2, false},
        {105, 200, 11.9f, 0.0f, StepShift{40, 1}, 3, true},  // 40 from one notch expects 120 from three
        {104, 200, 11.9f, 0.0f, StepShift{40, 1}, 3, false},
    };
    for (const Case& c : cases) {
        const OverlapMatch match{.shift = c.shift, .score = c.score, .largest_shift = c.m};
        EXPECT_EQ(accept_shift(match, c.idle, c.previous, c.notches), c.accepted)
            << c.shift << " " << c.score << " " << c.notches;
    }
}

TEST(ScrollPill, TextAndPlace) {
    EXPECT_EQ(scroll_pill_text(std::nullopt), u"Scrolling capture\u2026");
    EXPECT_EQ(scroll_pill_text(1234), u"Scrolling capture\u2026  1234 px");
    EXPECT_EQ(scroll_pill_origin(Rect{0, 0, 1280, 760}), (PillOrigin{520, 40}));
    EXPECT_EQ(scroll_pill_origin(Rect{-1920, -200, -1, 880}), (PillOrigin{-1081, -160}));
}
