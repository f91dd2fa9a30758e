#include "recording/audio/stream_clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "recording/audio/packet.h"

namespace {

// Mono 48 kHz into 48 kHz: the resampler gives a packet's frames one frame late.
Resampler mono_resampler(double step = 1.0) {
    return Resampler{.pending = {}, .step = step, .pos = 0.0, .in_channels = 1, .out_channels = 1};
}

// One packet of frames through the clock and the resampler.
std::optional<TimedAudioBlock> feed(StreamClock& clock, Resampler& r, std::uint32_t frames, std::uint32_t flags,
                                    std::uint64_t position) {
    clock.take_packet(frames, flags, position, r);
    return clock.make_block(resample(r, std::vector<float>(frames, 0.25f)), r.out_channels);
}

constexpr std::uint64_t q = 50'000'000'000;  // some 83 minutes after the counter started

}  // namespace

TEST(StreamClock, ABlockCarriesTheTimeOfItsFirstOutputFrame) {
    StreamClock clock(48'000, 48'000);
    Resampler r = mono_resampler();
    // 480 frames at q: 479 come out, starting at q; the stream's first block is a
    // discontinuity.
    auto first = feed(clock, r, 480, 0, q);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->samples.size(), 479u);
    EXPECT_EQ(first->time, std::int64_t(q));
    EXPECT_TRUE(first->discontinuity);
    // The next packet 10 ms later: its block starts with the frame held back, one
    // frame (208.3 units) before the packet.
    auto second = feed(clock, r, 480, 0, q + 100'000);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->time, std::int64_t(q) + 100'000 - 208);
    EXPECT_FALSE(second->discontinuity);

    // Untimed packets follow on from the block before: its time plus its length.
    struct Case {
        const char* name;
        std::uint32_t flags;
        std::uint64_t position;
    };
    for (const Case& c :
         {Case{"timestamp error", packet_flag_timestamp_error, q + 200'000}, Case{"position 0", 0, 0}}) {
        StreamClock untimed(48'000, 48'000);
        Resampler ur = mono_resampler();
        auto a = feed(untimed, ur, 480, 0, q);
        auto b = feed(untimed, ur, 480, c.flags, c.position);
        ASSERT_TRUE(b) << c.name;
        EXPECT_EQ(b->time, std::int64_t(q) + 99'792) << c.name;  // 479 frames after q
        EXPECT_FALSE(b->discontinuity) << c.name;
        // With no block before it, an untimed block has no time.
        StreamClock fresh(48'000, 48'000);
        Resampler fr = mono_resampler();
        auto none = feed(fresh, fr, 480, c.flags, c.position);
        ASSERT_TRUE(none) << c.name;
        EXPECT_EQ(none->time, std::nullopt) << c.name;
        EXPECT_TRUE(none->discontinuity) << c.name;
        (void)a;
    }

    // A packet that gives no output passes its discontinuity on.
    StreamClock short_first(48'000, 48'000);
    Resampler sr = mono_resampler();
    EXPECT_FALSE(feed(short_first, sr, 1, 0, q));
    auto after = feed(short_first, sr, 480, 0, q + 208);
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->discontinuity);
    EXPECT_EQ(after->time, std::int64_t(q));
}

namespace {

// Packets of 10 ms of device frames, timed by a device clock ppm fast, for the
// given seconds; the last block.
std::optional<TimedAudioBlock> run_device(StreamClock& clock, Resampler& r, double ppm, double seconds,
                                          std::uint64_t start, std::uint64_t& packet) {
    std::optional<TimedAudioBlock> last;
    const double frame_units = 10'000'000.0 / (48'000.0 * (1.0 + ppm * 1e-6));
    const auto count = std::uint64_t(seconds * 100.0);
    for (std::uint64_t end = packet + count; packet < end; ++packet) {
        const auto position = start + std::uint64_t(double(packet) * 480.0 * frame_units + 0.5);
        if (auto block = feed(clock, r, 480, 0, position)) last = std::move(block);
    }
    return last;
}

}  // namespace

TEST(StreamClock, TheStepFollowsTheDeviceClockFromTenSecondsOnWithinAThousandth) {
    struct Case {
        double ppm;
        double step;
    };
    for (const Case& c :
         {Case{0.0, 1.0}, Case{300.0, 1.0003}, Case{-300.0, 0.9997}, Case{1'500.0, 1.001}, Case{-1'500.0, 0.999}}) {
        StreamClock clock(48'000, 48'000);
        Resampler r = mono_resampler();
        std::uint64_t packet = 0;
        run_device(clock, r, c.ppm, 9.9, q, packet);
        EXPECT_EQ(r.step, 1.0) << c.ppm;  // not before 10 s
        run_device(clock, r, c.ppm, 0.2, q, packet);
        EXPECT_NEAR(r.step, c.step, 1e-7) << c.ppm;
    }
    // 44.1 kHz into 48 kHz: the nominal step is the ratio of the rates.
    StreamClock cd(44'100, 48'000);
    EXPECT_DOUBLE_EQ(cd.nominal_step(), 44'100.0 / 48'000.0);
}

TEST(StreamClock, TheEstimateStartsAgainAtADiscontinuityAGapOrATimestampError) {
    struct Case {
        const char* name;
        std::uint32_t flags;
        std::int64_t shift;  // how far the packet lies beyond where the frames put it
        bool discontinuity;
    };
    const Case cases[] = {
        {"flag", packet_flag_discontinuity, 0, true},
        {"gap of 25 ms", 0, 250'000, true},
        {"timestamp error", packet_flag_timestamp_error, 0, false},
    };
    for (const Case& c : cases) {
        StreamClock clock(48'000, 48'000);
        Resampler r = mono_resampler();
        std::uint64_t packet = 0;
        run_device(clock, r, 300.0, 20.0, q, packet);
        const double found = r.step;
        EXPECT_NEAR(found, 1.0003, 1e-7) << c.name;
        // Measured at the other rate from here on, the step would move at once if
        // the count went on.
        const double frame_units = 10'000'000.0 / (48'000.0 * 1.0006);
        const std::uint64_t base = q + std::uint64_t(double(packet) * 480.0 * (10'000'000.0 / (48'000.0 * 1.0003)));
        const auto odd = feed(clock, r, 480, c.flags, c.flags == packet_flag_timestamp_error ? 0 : base + c.shift);
        ASSERT_TRUE(odd) << c.name;
        EXPECT_EQ(odd->discontinuity, c.discontinuity) << c.name;
        EXPECT_EQ(r.step, found) << c.name;  // what was found is kept
        const std::uint64_t restart = base + std::uint64_t(c.shift) + 100'000;
        for (std::uint64_t k = 0; k < 999; ++k)
            feed(clock, r, 480, 0, restart + std::uint64_t(double(k) * 480.0 * frame_units));
        EXPECT_EQ(r.step, found) << c.name;  // less than 10 s since the restart
        for (std::uint64_t k = 999; k < 1'002; ++k)
            feed(clock, r, 480, 0, restart + std::uint64_t(double(k) * 480.0 * frame_units));
        EXPECT_NEAR(r.step, 1.0006, 1e-6) << c.name;
    }
    // 15 ms late is still the same stream: no discontinuity.
    StreamClock clock(48'000, 48'000);
    Resampler r = mono_resampler();
    std::uint64_t packet = 0;
    run_device(clock, r, 0.0, 1.0, q, packet);
    const auto late = feed(clock, r, 480, 0, q + packet * 100'000 + 150'000);
    ASSERT_TRUE(late);
    EXPECT_FALSE(late->discontinuity);
}
