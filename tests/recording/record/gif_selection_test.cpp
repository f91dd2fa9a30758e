#include "recording/record/gif_selection.h"

#include <gtest/gtest.h>

namespace {

// A 2 x 2 frame whose bytes are its number.
std::vector<std::uint8_t> frame(int number) { return std::vector<std::uint8_t>(16, std::uint8_t(number)); }

std::vector<std::int64_t> times(const GifFrameList& list) {
    std::vector<std::int64_t> out;
    for (const GifFrame& f : list.frames) out.push_back(f.time);
    return out;
}

}  // namespace

TEST(GifFrameSelection, AFullListIsHalvedFromTheFirstAndTheNewestComesBackAtRest) {
    GifFrameSelection selection(2, 2, GifSize{1.0f, 2, 2});
    // 240 frames 50 ms apart fill the list: every second one goes, the spacing doubles.
    for (int k = 0; k < 240; ++k) selection.written(frame(k), std::int64_t(k) * 500'000);
    EXPECT_EQ(selection.spacing(), 1'000'000);
    // Frame 239 went with the halving; the screen comes to rest on it, so it is back.
    selection.hold_newest(frame(239));
    selection.hold_newest(frame(239));  // a second repeat adds nothing
    // 50 ms after 239 is too soon now; 100 ms is enough.
    selection.written(frame(240), 240 * 500'000);
    selection.written(frame(241), 241 * 500'000);
    const GifFrameList list = std::move(selection).finish(125'000'000);

    std::vector<std::int64_t> expected;
    for (int k = 0; k < 240; k += 2) expected.push_back(std::int64_t(k) * 500'000);
    expected.push_back(239 * 500'000);
    expected.push_back(241 * 500'000);
    EXPECT_EQ(times(list), expected);
    // Each kept frame keeps its own picture, the first too.
    for (std::size_t i = 0; i < 120; ++i) {
        ASSERT_EQ(list.frames[i].pixels.size(), 16u) << i;
        EXPECT_EQ(list.frames[i].pixels[0], 2 * i) << i;
    }
    EXPECT_EQ(list.frames[120].pixels[0], 239);
    EXPECT_EQ(list.frames[121].pixels[0], 241);
    EXPECT_EQ(list.frames[121].pixels[3], 255);  // opaque RGBA, as the export takes it
    EXPECT_EQ(list.stop, 125'000'000);
}

TEST(GifFrameSelection, TheNewestFrameJoinsOnceAndOnlyWhenItIsNotInTheList) {
    GifFrameSelection selection(2, 2, GifSize{1.0f, 2, 2});
    selection.hold_newest(frame(9));  // nothing written yet: nothing to add
    selection.written(frame(0), 0);
    selection.hold_newest(frame(0));  // already the first GIF frame
    selection.written(frame(1), 200'000);
    selection.written(frame(2), 400'000);
    selection.hold_newest(frame(2));
    selection.hold_newest(frame(2));
    const GifFrameList list = std::move(selection).finish(1'000'000);
    EXPECT_EQ(times(list), (std::vector<std::int64_t>{0, 400'000}));
}
