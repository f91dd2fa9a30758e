/*
 * Exercises write_gif end to end: few_colors and photo build seeded frames with known or
 * uncontrolled colour counts, Capture records every sink write and can fail one chosen write, and
 * decode_gif reads the bytes back for checks. The tests cover the header and loop block, exact and
 * learnt palettes, skipping of frames whose pixel buffer is short, delays taken from frame times,
 * and the partial file left after an oversized frame or a failed write. matte_min_band_work is
 * lowered in the parallel test and restored, so that banding state is shared with other tests and
 * must be put back.
 */
#include "recording/record/gif_export.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "core/base/bands.h"
#include "support/gif_decoder.h"

namespace {

// A frame drawn from a few colours in random places, alpha 255.
GifFrame few_colors(std::uint32_t w, std::uint32_t h, std::uint32_t colors, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::array<std::uint8_t, 3>> palette;
    std::set<std::uint32_t> seen;
    // The seen set rejects repeated 24-bit values, so the palette holds exactly colors distinct
    // entries; colors above 2^24 would never end the loop.
    while (palette.size() < colors) {
        const std::uint32_t c = rng() & 0xFFFFFF;
        if (seen.insert(c).second) palette.push_back({std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)});
    }
    GifFrame frame{std::vector<std::uint8_t>(std::size_t(w) * h * 4), w, h};
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        // Every colour at least once, then random ones.
        const auto& c = palette[i < colors ? i : rng() % colors];
        frame.pixels[i * 4] = c[0], frame.pixels[i * 4 + 1] = c[1], frame.pixels[i * 4 + 2] = c[2];
        frame.pixels[i * 4 + 3] = 255;
    }
    return frame;
}

// Random opaque pixels: far more than 256 colours.
GifFrame photo(std::uint32_t w, std::uint32_t h, unsigned seed) {
    std::mt19937 rng(seed);
    GifFrame frame{std::vector<std::uint8_t>(std::size_t(w) * h * 4), w, h};
    // Every fourth byte is alpha 255, and the other channels are independent random bytes.
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = i % 4 == 3 ? 255 : std::uint8_t(rng());
    return frame;
}

// Captures the writes of one export, keeping the bytes of the successful ones and a size for every
// call.
struct Capture {
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> writes;  // the size of each write
    int fail_at = -1;                 // the write that fails, nothing of it kept
    GifSink sink() {
        return [this](std::span<const std::uint8_t> data) -> Status {
            // The check comes before the push, so the fail_at-th call (counting from 0) fails; its
            // 0 entry still counts as a call, and later calls succeed because writes.size() has
            // moved past fail_at.
            if (int(writes.size()) == fail_at) {
                writes.push_back(0);
                return fail("disk full");
            }
            writes.push_back(data.size());
            bytes.insert(bytes.end(), data.begin(), data.end());
            return {};
        };
    }
};

// The frames as given, 100 ms apart (times are not read unless set).
std::vector<std::uint8_t> gif_of(std::vector<GifFrame> frames, GifSchedule schedule = GifSchedule::Parallel) {
    // A step of 1'000'000 is a tenth of a second, so each frame gets a delay of 10 hundredths; the
    // stop time one step after the last frame gives the last frame 10 as well.
    for (std::size_t i = 0; i < frames.size(); ++i) frames[i].time = std::int64_t(i) * 1'000'000;
    Capture capture;
    EXPECT_TRUE(write_gif(frames, std::int64_t(frames.size()) * 1'000'000, capture.sink(), schedule).has_value());
    return capture.bytes;
}

DecodedGif decoded(const std::vector<std::uint8_t>& bytes) {
    std::string why;
    auto gif = decode_gif(bytes, &why);
    EXPECT_TRUE(gif.has_value()) << why;
    return gif.value_or(DecodedGif{});
}

}  // namespace

TEST(GifExport, FileCarriesScreenLoopAndPerFrameControl) {
    const std::vector<GifFrame> frames = {few_colors(7, 3, 3, 1), few_colors(7, 3, 40, 2), photo(7, 3, 3)};
    const auto bytes = gif_of(frames);
    // GIF89a, a 7 x 3 screen as little-endian words, a packed byte 0x80 for a global table of two
    // entries, background and aspect 0, then those two entries as six zero bytes.
    const std::vector<std::uint8_t> start = {'G', 'I', 'F', '8', '9', 'a', 7, 0, 3, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_GE(bytes.size(), start.size());
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(start.size())), start);
    // 0x3B is the GIF trailer byte.
    EXPECT_EQ(bytes.back(), 0x3B);

    const DecodedGif gif = decoded(bytes);
    // The layout string has one letter per block, and each written frame adds the pair CI.
    EXPECT_EQ(gif.layout, "ACICICIT");  // the loop extension right after the screen
    ASSERT_EQ(gif.applications.size(), 1u);
    const std::string netscape = "NETSCAPE2.0\x01";
    std::vector<std::uint8_t> loop(netscape.begin(), netscape.end());
    // The NETSCAPE2.0 block holds sub-block id 1, then a little-endian loop count where 0 repeats
    // for ever.
    loop.insert(loop.end(), {0, 0});  // loop count 0: for ever
    EXPECT_EQ(gif.applications[0], loop);
    ASSERT_EQ(gif.images.size(), 3u);
    for (const DecodedGifImage& image : gif.images) {
        EXPECT_TRUE(image.has_control);
        // 0x08 is disposal method 2 in bits 2 to 4, with the transparency bit clear.
        EXPECT_EQ(image.control_flags, 0x08);  // restore to background, no transparency
        EXPECT_EQ(image.delay, 10);
        EXPECT_EQ(image.left, 0);
        EXPECT_EQ(image.top, 0);
        EXPECT_EQ(image.width, 7);
        EXPECT_EQ(image.height, 3);
        // Bit 0x80 marks a local colour table; bit 0x40 (interlace) must be clear.
        EXPECT_EQ(image.flags & 0xC0, 0x80);  // a local table, not interlaced
    }
}

TEST(GifExport, FramesOfAtMost256ColoursKeepThemExactly) {
    // (colours, expected table size): the smallest power of two, at least two.
    const std::pair<std::uint32_t, std::size_t> cases[] = {{1, 2},   {2, 2},     {3, 4},     {5, 8},
                                                           {17, 32}, {129, 256}, {255, 256}, {256, 256}};
    for (const auto& [colors, table] : cases) {
        // Passing colors as the seed gives each case a different palette.
        const GifFrame frame = few_colors(40, 30, colors, colors);
        const DecodedGif gif = decoded(gif_of({frame}));
        ASSERT_EQ(gif.images.size(), 1u) << colors;
        EXPECT_EQ(gif.images[0].local_table.size(), table) << colors;
        EXPECT_EQ(gif_image_rgba(gif, gif.images[0]), frame.pixels) << colors;
    }
}

TEST(GifExport, ManyColourFramesTakeTheNearestOf256LearntEntries) {
    // Noise, and four flat quarters with a little noise: more than 256 colours each.
    GifFrame quarters = photo(64, 48, 9);
    const std::uint8_t centres[4][3] = {{250, 20, 20}, {20, 240, 30}, {10, 10, 230}, {240, 240, 240}};
    for (std::size_t i = 0; i < quarters.pixels.size() / 4; ++i) {
        const std::size_t x = i % 64, y = i / 64, q = (x >= 32) + 2 * (y >= 24);
        for (int c = 0; c < 3; ++c)
            quarters.pixels[i * 4 + c] = std::uint8_t(centres[q][c] + quarters.pixels[i * 4 + c] % 9 - 4);
    }
    for (const GifFrame& frame : {photo(61, 47, 5), quarters}) {
        const DecodedGif gif = decoded(gif_of({frame}));
        ASSERT_EQ(gif.images.size(), 1u);
        const auto& table = gif.images[0].local_table;
        ASSERT_EQ(table.size(), 256u);
        std::set<std::array<std::uint8_t, 3>> distinct(table.begin(), table.end());
        // With more than 64 distinct entries, the table is shown to be spread over the colours
        // instead of holding a few repeated ones.
        EXPECT_GT(distinct.size(), 64u);
        for (std::size_t i = 0; i < gif.images[0].indices.size(); ++i) {
            const std::uint8_t* p = &frame.pixels[i * 4];
            auto distance = [&](const std::array<std::uint8_t, 3>& c) {
                int d = 0;
                for (int k = 0; k < 3; ++k) d += (int(c[k]) - p[k]) * (int(c[k]) - p[k]);
                return d;
            };
            // A brute-force nearest entry by squared distance; strict < keeps the lowest index on
            // a tie, so the encoder must break ties the same way for this to pass.
            std::size_t best = 0;
            for (std::size_t e = 1; e < table.size(); ++e)
                if (distance(table[e]) < distance(table[best])) best = e;
            ASSERT_EQ(gif.images[0].indices[i], best) << "pixel " << i;
        }
    }
    // The learnt palette finds the four clusters.
    const DecodedGif gif = decoded(gif_of({quarters}));
    for (const auto& centre : centres) {
        // 1 << 30 is above any possible squared distance, which is at most 3 * 255^2 = 195075.
        int closest = 1 << 30;
        for (const auto& c : gif.images[0].local_table) {
            int d = 0;
            for (int k = 0; k < 3; ++k) d += (int(c[k]) - centre[k]) * (int(c[k]) - centre[k]);
            closest = std::min(closest, d);
        }
        // 48 is 3 * 4^2, a distance no larger than an error of 4 in every channel, the size of the
        // added noise.
        EXPECT_LE(closest, 3 * 4 * 4);
    }
}

TEST(GifExport, ShortFramesAreSkippedAndTheFirstWholeOneSetsTheScreen) {
    GifFrame short_wide = few_colors(9, 4, 3, 1);
    // Dropping one byte makes the buffer shorter than width * height * 4, and such a frame is
    // skipped.
    short_wide.pixels.pop_back();
    GifFrame short_tall = few_colors(5, 6, 3, 2);
    short_tall.pixels.pop_back();
    const GifFrame a = few_colors(5, 6, 4, 3), b = few_colors(5, 6, 300, 4);
    const DecodedGif gif = decoded(gif_of({short_wide, a, short_tall, b}));
    EXPECT_EQ(gif.width, 5);
    EXPECT_EQ(gif.height, 6);
    // Only a and b are written, and b is accepted even with 300 colours; the screen is 5 x 6 from
    // a and not 9 x 4 from the skipped short_wide.
    EXPECT_EQ(gif.layout, "ACICIT");
    EXPECT_EQ(gif_image_rgba(gif, gif.images[0]), a.pixels);

    // Nothing whole: nothing written at all. An empty list likewise.
    Capture capture;
    EXPECT_TRUE(write_gif(std::vector<GifFrame>{short_wide, short_tall}, 0, capture.sink()).has_value());
    EXPECT_TRUE(write_gif({}, 0, capture.sink()).has_value());
    // Both calls share one capture, and neither makes any write, not even a header or trailer.
    EXPECT_TRUE(capture.writes.empty());
}

TEST(GifExport, OneFrameStillLoops) {
    const GifFrame frame = few_colors(3, 2, 2, 8);
    const DecodedGif gif = decoded(gif_of({frame}));
    EXPECT_EQ(gif.layout, "ACIT");
    EXPECT_EQ(gif_image_rgba(gif, gif.images[0]), frame.pixels);
}

TEST(GifExport, AFrameBeyond16BitSizesEndsTheFileWithTheTrailer) {
    const GifFrame good = few_colors(4, 4, 2, 1);
    // 65536 does not fit the 16-bit width and height fields of a GIF image.
    const GifFrame wide{std::vector<std::uint8_t>(65536 * 4, 255), 65536, 1};
    const GifFrame tall{std::vector<std::uint8_t>(65536 * 4, 255), 1, 65536};
    for (GifSchedule schedule : {GifSchedule::Parallel, GifSchedule::Sequential})
        for (const GifFrame& big : {wide, tall}) {
            Capture after_good;
            const Status status = write_gif(std::vector<GifFrame>{good, big, good}, 0, after_good.sink(), schedule);
            ASSERT_FALSE(status.has_value());
            const DecodedGif gif = decoded(after_good.bytes);
            // The good frame before the oversized one stays in the file, which is closed with the
            // trailer.
            EXPECT_EQ(gif.layout, "ACIT");

            Capture first;
            EXPECT_FALSE(write_gif(std::vector<GifFrame>{big, good}, 0, first.sink(), schedule).has_value());
            // When the first whole frame is too big, not even the header is written.
            EXPECT_TRUE(first.bytes.empty());
        }
}

TEST(GifExport, AFailedWriteLeavesTheEarlierFramesAndTheTrailer) {
    const std::vector<GifFrame> frames = {few_colors(6, 5, 3, 1), photo(6, 5, 2), few_colors(6, 5, 9, 3)};
    Capture whole;
    ASSERT_TRUE(write_gif(frames, 0, whole.sink()).has_value());
    // The count is five writes: one header, one for each frame and one trailer.
    ASSERT_EQ(whole.writes.size(), 5u);  // header, three frames, trailer
    for (GifSchedule schedule : {GifSchedule::Parallel, GifSchedule::Sequential})
        for (int failing = 0; failing < 4; ++failing) {
            Capture capture;
            capture.fail_at = failing;
            const Status status = write_gif(frames, 0, capture.sink(), schedule);
            ASSERT_FALSE(status.has_value());
            EXPECT_EQ(one_line(status.error()), "disk full");
            // Everything before the failed write, then the trailer; no later frame.
            std::size_t kept = 0;
            // The expected bytes are the successful earlier writes plus a lone trailer, so the
            // calls number failing + 2: the successful ones, the failed one and the trailer.
            for (int i = 0; i < failing; ++i) kept += whole.writes[i];
            std::vector<std::uint8_t> expected(whole.bytes.begin(), whole.bytes.begin() + std::ptrdiff_t(kept));
            expected.push_back(0x3B);
            EXPECT_EQ(capture.bytes, expected) << failing;
            EXPECT_EQ(capture.writes.size(), std::size_t(failing) + 2) << failing;
        }
    // The trailer's own failure is the export's error.
    Capture capture;
    capture.fail_at = 4;
    EXPECT_FALSE(write_gif(frames, 0, capture.sink()).has_value());
}

TEST(GifExport, ParallelEncodingWritesTheSequentialBytes) {
    // Over two batches, with short frames, exact and learnt palettes, split into
    // bands of single frames; uneven times and one pause longer than a delay holds.
    const std::size_t saved = matte_min_band_work().exchange(1);
    std::vector<GifFrame> frames;
    std::int64_t time = 0;
    for (unsigned i = 0; i < 70; ++i) {
        // Precedence gives 1 + ((i * 7) % 256), so counts run from 1 to 256.
        GifFrame frame = i % 3 == 0 ? photo(33, 21, i) : few_colors(33, 21, 1 + i * 7 % 256, i);
        // Frames 5, 22, 39 and 56 lose their last pixel and are skipped, which removes 4 images.
        if (i % 17 == 5) frame.pixels.erase(frame.pixels.end() - 4, frame.pixels.end());
        frame.time = time;
        // 7'000'000'000 is 700 s, more than the 655.35 s a 16-bit delay holds, so frame 40 is
        // written twice and adds one image.
        time += i == 40 ? 7'000'000'000 : 500'000 + 37'000 * (i % 5);
        frames.push_back(std::move(frame));
    }
    Capture parallel, sequential;
    EXPECT_TRUE(write_gif(frames, time, parallel.sink(), GifSchedule::Parallel).has_value());
    EXPECT_TRUE(write_gif(frames, time, sequential.sink(), GifSchedule::Sequential).has_value());
    matte_min_band_work().store(saved);
    EXPECT_EQ(parallel.writes, sequential.writes);
    EXPECT_TRUE(parallel.bytes == sequential.bytes);
    // The 700 s pause takes two images.
    EXPECT_EQ(decoded(parallel.bytes).images.size(), 70u - 4u + 1u);
}

TEST(GifExport, EachFrameShowsUntilTheNextOnesTimeWithTheTotalRounded) {
    struct Case {
        const char* what;
        std::vector<std::int64_t> times;  // -1: a frame one byte short, skipped
        std::int64_t stop;
        std::vector<std::uint16_t> delays;
    };
    const Case cases[] = {
        {"a tenth each", {0, 1'000'000, 2'000'000}, 3'000'000, {10, 10, 10}},
        // 5.4 hundredths apart: the total rounds to 5, 11, 16, 22; rounding each
        // delay would give 20 for 21.6.
        {"running total", {0, 540'000, 1'080'000, 1'620'000}, 2'160'000, {5, 6, 5, 6}},
        {"raised to 2, made up by the next", {0, 1'000'000, 1'050'000}, 2'000'000, {10, 2, 8}},
        {"times from the first frame's", {3'000'000'000, 3'010'000'000}, 3'015'000'000, {100, 50}},
        {"a skipped frame's time goes to the one before", {0, -1, 2'000'000}, 3'000'000, {20, 10}},
        {"a stop before the last frame", {0, 1'000'000}, 500'000, {10, 2}},
        {"longer than the format holds: written again", {0}, 7'000'000'000, {65535, 4465}},
        {"just over", {0}, 6'553'600'000, {65534, 2}},
    };
    for (const Case& c : cases) {
        std::vector<GifFrame> frames;
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            GifFrame frame = few_colors(4, 3, 2, unsigned(i + 1));
            frame.time = c.times[i];
            if (c.times[i] < 0) {
                // A frame marked -1 is given a valid time of 1'000'000 and a buffer one byte
                // short, so it is skipped.
                frame.time = 1'000'000;
                frame.pixels.pop_back();
            }
            frames.push_back(std::move(frame));
        }
        Capture capture;
        ASSERT_TRUE(write_gif(frames, c.stop, capture.sink()).has_value()) << c.what;
        const DecodedGif gif = decoded(capture.bytes);
        std::vector<std::uint16_t> delays;
        for (const DecodedGifImage& image : gif.images) delays.push_back(image.delay);
        EXPECT_EQ(delays, c.delays) << c.what;
    }
    // A frame written again shows the same picture.
    GifFrame frame = few_colors(4, 3, 3, 7);
    Capture capture;
    // 7'000'000'000 is 70000 hundredths, which is written as 65535 plus 4465; for 65536 the split
    // is 65534 + 2, since no delay may fall below 2.
    ASSERT_TRUE(write_gif(std::vector<GifFrame>{frame}, 7'000'000'000, capture.sink()).has_value());
    const DecodedGif gif = decoded(capture.bytes);
    ASSERT_EQ(gif.images.size(), 2u);
    // The repeated image must decode to the same pixels as the frame.
    EXPECT_EQ(gif_image_rgba(gif, gif.images[1]), frame.pixels);
}
