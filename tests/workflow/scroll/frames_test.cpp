/*
 * Tests the helpers that scroll capture builds on. row_difference and view_difference compare
 * sampled pixels of two frames. region_crop and crop_shot turn a screen rectangle into a clamped
 * crop of a monitor's shot. The stitch functions grow a picture row by row.
 */
#include "workflow/scroll/frames.h"

#include <gtest/gtest.h>

#include <limits>

#include "workflow/scroll/region.h"
#include "workflow/scroll/stitch.h"
#include "fake_page.h"

TEST(ScrollFrames, RowDifferenceSamplesColumnsAndIgnoresAlpha) {
    // 192 pixels wide: every second column is compared.
    RasterImage a = blank_raster(192, 2);
    RasterImage b = a;
    for (std::uint32_t x = 1; x < 192; x += 2) b.row(0)[x * 4] = 200;   // skipped columns
    for (std::uint32_t x = 0; x < 192; ++x) b.row(0)[x * 4 + 3] = 255;  // alpha
    // Only odd columns and alpha bytes changed, and neither is compared, so row 0 still differs by
    // nothing.
    EXPECT_EQ(row_difference(a, b, 0), 0.0f);
    b.row(1)[0] = 90;  // column 0, red: 90 / (96 x 3)
    b.row(1)[2 * 4 + 2] = 6;
    // The sampled bytes add up to 90 + 6 = 96, over 96 sampled columns times three colour bytes,
    // 288.
    EXPECT_EQ(row_difference(a, b, 1), float(96.0 / 288.0));
    // Zero-width frames give 0 instead of dividing by no columns.
    EXPECT_EQ(row_difference(blank_raster(0, 3), blank_raster(0, 3), 1), 0.0f);
}

TEST(ScrollFrames, ViewDifferenceSamplesRowsAndTellsResizedFrames) {
    const RasterImage a = FakePage::random_rows(8, 300, 1);
    RasterImage b = a;
    // A view of 240 rows samples every 4th row from its top: row 41 is skipped, 44 is not.
    std::fill(b.row(41), b.row(42), std::uint8_t(0));
    // Rows 40, 44 and so on up to 276 are read, 60 in all, so zeroing row 41 changes nothing.
    EXPECT_EQ(view_difference(a, b, {40, 280}), 0.0f);
    std::fill(b.row(44), b.row(45), std::uint8_t(0));
    // The view difference is the mean over the sampled rows, here row 44's difference over 60.
    EXPECT_EQ(view_difference(a, b, {40, 280}), row_difference(a, b, 44) / 60.0f);
    EXPECT_EQ(view_difference(a, b, {50, 50}), 0.0f);  // no view rows
    EXPECT_EQ(view_difference(a, a, {0, 400}), 0.0f);  // rows the frames lack are not read
    const RasterImage taller = FakePage::random_rows(8, 301, 1);
    const RasterImage wider = FakePage::random_rows(9, 300, 1);
    // Frames of unequal height or width give the largest float instead of a score.
    EXPECT_EQ(view_difference(a, taller, {0, 300}), std::numeric_limits<float>::max());
    EXPECT_EQ(view_difference(wider, a, {0, 300}), std::numeric_limits<float>::max());
}

TEST(ScrollFrames, RegionCropClampsIntoTheShot) {
    struct Case {
        const char* what;
        Rect region, monitor;
        std::uint32_t shot_w, shot_h;
        CropRect crop;
    };
    const Rect primary{0, 0, 1920, 1080};
    const Case cases[] = {
        {"inside", {100, 200, 500, 600}, primary, 1920, 1080, {100, 200, 400, 400}},
        {"a monitor left of the primary",
         {-1800, 100, -1700, 300},
         {-1920, 0, 0, 1080},
         1920,
         1080,
         {120, 100, 100, 200}},
        {"past the right and bottom edges", {1800, 1000, 2100, 1200}, primary, 1920, 1080, {1800, 1000, 120, 80}},
        {"starting left of and above the monitor", {-50, -20, 150, 80}, primary, 1920, 1080, {0, 0, 200, 100}},
        {"beyond the monitor", {3000, 2000, 3100, 2100}, primary, 1920, 1080, {1919, 1079, 1, 1}},
        {"an empty rectangle gives one pixel", {10, 10, 10, 5}, primary, 1920, 1080, {10, 10, 1, 1}},
        {"an empty shot", {10, 10, 50, 50}, primary, 0, 0, {0, 0, 0, 0}},
        {"extreme coordinates",
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
         {INT32_MAX - 1, 0, INT32_MAX, 1},
         1920,
         1080,
         {0, 0, 1920, 1080}},
    };
    // Crops are relative to the monitor's left and top and clamped into the shot. For example,
    // -1800 on a monitor starting at -1920 is column 120, and a rectangle past every edge still
    // keeps one pixel.
    for (const Case& c : cases) EXPECT_EQ(region_crop(c.region, c.monitor, c.shot_w, c.shot_h), c.crop) << c.what;

    const RasterImage shot = FakePage::random_rows(50, 40, 3);
    // The rectangle 45..60 by 30..45 is cut at the 50x40 shot's edge to 5 by 10 pixels from 45,
    // 30.
    const RasterImage crop = crop_shot(shot, region_crop({45, 30, 60, 45}, {0, 0, 50, 40}, 50, 40));
    ASSERT_EQ(crop.width, 5u);
    ASSERT_EQ(crop.height, 10u);
    EXPECT_EQ(std::memcmp(crop.row(9), shot.row(39) + 45 * 4, 20), 0);
    // The centre -3.5, 5.5 comes out as -3, 5.
    EXPECT_EQ(rect_centre({-7, 3, 0, 8}), (ScreenPoint{-3, 5}));
}

TEST(ScrollStitch, GrowsGeometricallyAndCopiesWhatTheFrameHas) {
    const RasterImage frame = FakePage::random_rows(4, 3, 5);
    StitchedPicture picture = start_stitch(frame);
    int moves = 0;
    const std::uint8_t* buffer = picture.pixels.data();
    for (int i = 0; i < 4000; ++i) {
        append_rows(picture, frame, std::uint32_t(i % 3), 1);
        if (picture.pixels.data() != buffer) ++moves;
        buffer = picture.pixels.data();
    }
    EXPECT_EQ(picture.height, 4003u);
    // 3 + 4000 rows give 4003. Geometric growth keeps the moves near log2(4003), about 12.
    EXPECT_LE(moves, 14) << "the buffer is moved a logarithmic number of times";
    // Rows are 4 pixels, 16 bytes wide. The last append, number 3999, copied frame row 3999 % 3 =
    // 0.
    EXPECT_EQ(std::memcmp(picture.pixels.data() + 4002 * 16, frame.row(3999 % 3), 16), 0);

    // After two rows are kept, the appends add 2, 1 and 0 rows, for 5. Rows past a frame's end are
    // skipped, narrower rows are zero-padded, and wider ones are cut to the picture's width.
    keep_rows(picture, 2);
    const RasterImage narrow = FakePage::random_rows(2, 5, 6);
    const RasterImage wide = FakePage::random_rows(6, 5, 7);
    append_rows(picture, narrow, 3, 9);  // rows 3 and 4 only, half the width
    append_rows(picture, wide, 1, 1);    // its first four columns
    append_rows(picture, wide, 7, 1);    // no such row
    const RasterImage done = finish_stitch(std::move(picture));
    ASSERT_EQ(done.height, 5u);
    // finish_stitch leaves exactly height times stride bytes, 5 x 16.
    ASSERT_EQ(done.pixels.size(), 5u * 16u);
    EXPECT_EQ(std::memcmp(done.row(3), narrow.row(4), 8), 0);
    EXPECT_TRUE(std::all_of(done.row(3) + 8, done.row(3) + 16, [](std::uint8_t v) { return v == 0; }));
    EXPECT_EQ(std::memcmp(done.row(4), wide.row(1), 16), 0);
}
