/*
 * Tests overlap_band and find_overlap. overlap_band picks the band of view rows to match and the
 * largest shift to try. find_overlap searches for how far content moved between two frames. The
 * search is checked against find_overlap_reference on every step of scrolling fake pages and on
 * periodic, solid, noisy, resized and empty frames.
 */
#include "workflow/scroll/overlap.h"

#include <gtest/gtest.h>

#include "fake_page.h"

TEST(ScrollOverlap, BandAndLargestShift) {
    struct Case {
        ViewRows view;
        std::uint32_t h;
        OverlapBand band;
    };
    // Each band is start, height and largest shift. For {40,270}, 78 + 57 + 134 = 269 keeps band
    // and shift inside the view ending at 270, below h / 2 = 150.
    const Case cases[] = {
        {{0, 300}, 300, {50, 75, 150}},      {{40, 270}, 300, {78, 57, 134}},
        {{0, 1000}, 1000, {166, 160, 500}},  // a band of at most 160 rows
        {{0, 61}, 61, {10, 24, 26}},         // at least 24 rows
        {{0, 61}, 1, {10, 24, 0}},           // h / 2 = 0: no shift to try
        {{0, 2160}, 2160, {360, 160, 1080}},
    };
    for (const Case& c : cases) {
        const OverlapBand band = overlap_band(c.view, c.h);
        EXPECT_EQ(band.start, c.band.start);
        EXPECT_EQ(band.height, c.band.height);
        EXPECT_EQ(band.largest_shift, c.band.largest_shift) << c.view.top << ".." << c.view.bottom;
    }
}

// Every step of scrolling fake pages, views without and with chrome, widths on
// both sides of the column-step boundaries: the fast search picks the reference's
// shift with the reference's score.
TEST(ScrollOverlap, SameChoiceAsTheReferenceOnEveryStep) {
    struct Case {
        std::uint32_t width, header, footer, rows_per_notch;
    };
    const Case cases[] = {{64, 40, 30, 10},  {1, 0, 0, 5},     {63, 20, 0, 2},    {127, 0, 40, 20},
                          {128, 30, 30, 13}, {200, 10, 10, 1}, {1000, 40, 30, 40}};
    for (const Case& c : cases) {
        // Each page has 900 content rows seen through 300-row frames.
        const FakePage page(c.width, 900, 300 - c.header - c.footer, c.header, c.footer, c.rows_per_notch);
        const std::uint32_t h = page.frame_height();
        std::size_t found = 0;
        // Every step is searched twice: over the whole frame and over the rows between header and
        // footer.
        for (const ViewRows view : {ViewRows{0, h}, ViewRows{c.header, h - c.footer}}) {
            RasterImage previous = page.frame_at(0);
            // Each frame lies three notches below the one before it.
            for (std::uint32_t at = 3 * c.rows_per_notch; at <= page.last_offset(); at += 3 * c.rows_per_notch) {
                const RasterImage current = page.frame_at(at);
                const OverlapMatch fast = find_overlap(previous, current, view);
                const OverlapMatch reference = find_overlap_reference(previous, current, view);
                ASSERT_EQ(fast, reference) << c.width << " px, step to " << at;
                // Steps that recover the true three-notch move are counted, so the test cannot
                // pass when both searches merely fail alike.
                found += fast.shift == 3 * c.rows_per_notch ? 1 : 0;
                previous = current;
            }
        }
        EXPECT_GT(found, 0u) << c.width;
    }
}

TEST(ScrollOverlap, TiesNoiseAndNoSearch) {
    // Rows repeating every 25 rows moved by 30: shift 5 already matches exactly, and
    // among equal scores the smaller shift wins.
    FakePage periodic(64, 900, 300, 0, 0, 10);
    // Every row from 25 on copies row y % 25, giving content with a period of 25.
    for (std::uint32_t y = 25; y < periodic.content.height; ++y)
        std::memcpy(periodic.content.row(y), periodic.content.row(y % 25), periodic.content.stride());
    const RasterImage flat = FakePage::random_rows(64, 300, 1);
    RasterImage solid = flat;
    std::fill(solid.pixels.begin(), solid.pixels.end(), std::uint8_t(90));
    RasterImage taller = FakePage::random_rows(64, 301, 2);
    RasterImage narrower = FakePage::random_rows(63, 300, 2);
    RasterImage empty = blank_raster(0, 300);

    struct Case {
        const char* what;
        RasterImage previous, current;
        ViewRows view;
        std::uint32_t shift;
        float score;
    };
    // A solid picture matches at every shift and gets the smallest one tried, 1. Shift 0 with the
    // largest float marks a search that was not made.
    const Case cases[] = {
        {"periodic rows", periodic.frame_at(0), periodic.frame_at(30), {0, 300}, 5, 0.0f},
        {"a solid picture", solid, solid, {0, 300}, 1, 0.0f},
        {"unrelated noise", flat, FakePage::random_rows(64, 300, 9), {0, 300}, 0, -1.0f},
        {"a view of 60 rows", flat, flat, {100, 160}, 0, std::numeric_limits<float>::max()},
        {"a resized frame", flat, taller, {0, 300}, 0, std::numeric_limits<float>::max()},
        {"a narrower frame", flat, narrower, {0, 300}, 0, std::numeric_limits<float>::max()},
        {"no columns", empty, empty, {0, 300}, 0, std::numeric_limits<float>::max()},
        {"a view beyond the frames", flat, flat, {0, 400}, 0, std::numeric_limits<float>::max()},
    };
    for (const Case& c : cases) {
        const OverlapMatch fast = find_overlap(c.previous, c.current, c.view);
        EXPECT_EQ(fast, find_overlap_reference(c.previous, c.current, c.view)) << c.what;
        // A negative expected score marks noise, which need not land on any shift but must score
        // above 26.
        if (c.score >= 0.0f) {
            EXPECT_EQ(fast.shift, c.shift) << c.what;
            EXPECT_EQ(fast.score, c.score) << c.what;
        } else {
            EXPECT_GT(fast.score, 26.0f) << c.what;
        }
    }
}
