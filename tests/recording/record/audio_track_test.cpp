#include "recording/record/audio_track.h"

#include <gtest/gtest.h>

#include <vector>

#include "recording/record/frame_loop.h"

namespace {

struct Write {
    std::int64_t time;
    std::size_t frames;
    float first;

    friend bool operator==(const Write&, const Write&) = default;
};

void PrintTo(const Write& w, std::ostream* os) { *os << "{" << w.time << ", " << w.frames << ", " << w.first << "}"; }

// Mono: one sample per frame.
class TrackSink : public RecordingSink {
public:
    Status write_video(std::span<const std::uint8_t>, std::int64_t, std::int64_t) override { return {}; }
    Result<std::int64_t> write_audio(std::span<const float> samples, std::int64_t time) override {
        writes.push_back({time, samples.size(), samples[0]});
        return std::int64_t(samples.size() * 10'000'000 / 48'000);
    }
    Status finalize() override { return {}; }
    std::vector<Write> writes;
};

constexpr std::int64_t origin = 40'000'000'000;
constexpr std::int64_t frame = 10'000'000 / 48'000;  // 208 (and a third)

TimedAudioBlock block(std::size_t frames, std::optional<std::int64_t> rel, bool discontinuity = false) {
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) samples[i] = float(i + 1);
    return TimedAudioBlock{std::move(samples), rel ? std::optional(origin + *rel) : std::nullopt, discontinuity};
}

}  // namespace

TEST(AudioTrack, EachBlockIsPlacedByItsTimeOnlyWhenItHasToBe) {
    // Each case: 1 s of sound is on the track already, then, when silence_before
    // is set, one 20 ms block of silence from the clock alone; then a block whose
    // time is given from where the clock stands (values 1, 2, ...). The writes it
    // makes are given from there too.
    struct Case {
        const char* name;
        std::size_t frames;
        std::optional<std::int64_t> d;  // block time - clock; none: untimed
        bool discontinuity;
        bool silence_before;
        std::vector<Write> writes;
    };
    const Case cases[] = {
        {"on time", 480, 0, false, false, {{0, 480, 1.0f}}},
        {"late within 40 ms: at the clock", 480, 400'000, false, false, {{0, 480, 1.0f}}},
        {"early within 40 ms: at the clock", 480, -400'000, false, false, {{0, 480, 1.0f}}},
        {"untimed: at the clock", 480, std::nullopt, true, true, {{0, 480, 1.0f}}},
        // 40.01 ms late: round(400,100 x 48,000 / 10^7) = 1,920 silent frames, in 20 ms blocks.
        {"late beyond 40 ms", 480, 400'100, false, false, {{0, 960, 0.0f}, {200'000, 960, 0.0f}, {400'000, 480, 1.0f}}},
        // 45 ms early: its first 2,160 frames would lie before the clock.
        {"early beyond 40 ms: dropped whole", 480, -450'000, false, false, {}},
        {"early beyond 40 ms: leading frames dropped", 2'400, -450'000, false, false, {{0, 240, 2'161.0f}}},
        // After silence, or at a discontinuity, 1 ms counts: 48 frames.
        {"after silence, late", 480, 10'000, false, true, {{0, 48, 0.0f}, {10'000, 480, 1.0f}}},
        {"after silence, early", 480, -10'000, false, true, {{0, 432, 49.0f}}},
        {"discontinuity, late", 480, 10'000, true, false, {{0, 48, 0.0f}, {10'000, 480, 1.0f}}},
        {"discontinuity, early", 480, -10'000, true, false, {{0, 432, 49.0f}}},
        // Less than half a frame: nothing to move.
        {"discontinuity, on time", 480, frame / 2, true, false, {{0, 480, 1.0f}}},
    };
    for (const Case& c : cases) {
        TrackSink sink;
        AudioTrack track(AudioFormat{48'000, 1}, sink);
        ASSERT_TRUE(track.place(block(48'000, 0), origin));
        if (c.silence_before) {
            ASSERT_TRUE(track.fill_silence(track.clock() + 1));
        }
        const std::int64_t clock = track.clock();
        ASSERT_EQ(clock, c.silence_before ? 10'200'000 : 10'000'000);
        const std::size_t before = sink.writes.size();
        ASSERT_TRUE(
            track.place(block(c.frames, c.d ? std::optional(clock + *c.d) : std::nullopt, c.discontinuity), origin));
        std::vector<Write> writes(sink.writes.begin() + std::ptrdiff_t(before), sink.writes.end());
        for (Write& w : writes) w.time -= clock;
        EXPECT_EQ(writes, c.writes) << c.name;
    }
}

TEST(AudioTrack, FramesBeforeTimeZeroAreDroppedAndTheClockCountsFrames) {
    TrackSink sink;
    AudioTrack track(AudioFormat{48'000, 1}, sink);
    // 10 ms before the first video frame, 481 frames: only its last frame lies at 0
    // or after, and goes at 0.
    ASSERT_TRUE(track.place(block(481, -100'000, true), origin));
    // A discontinuity before 0 whole: the next block goes by its time, 1 frame early,
    // so its first frame is dropped.
    ASSERT_TRUE(track.place(block(1, -99'000, true), origin));
    ASSERT_TRUE(track.place(block(481, 0), origin));
    // 1 frame early and no discontinuity: at the clock.
    ASSERT_TRUE(track.place(block(2, 100'000), origin));
    EXPECT_EQ(sink.writes, (std::vector<Write>{{0, 1, 481.0f}, {208, 480, 2.0f}, {100'208, 2, 1.0f}}));
    // 483 frames: 100,625 units, where the blocks' own durations add up to 208 +
    // 100,000 + 416.
    EXPECT_EQ(track.frames(), 483u);
    EXPECT_EQ(track.clock(), 100'625);

    // Silence from the clock alone: 20 ms blocks until the clock reaches the time.
    ASSERT_TRUE(track.fill_silence(500'000));
    ASSERT_EQ(sink.writes.size(), 5u);
    EXPECT_EQ(sink.writes[3], (Write{100'625, 960, 0.0f}));
    EXPECT_EQ(sink.writes[4], (Write{300'625, 960, 0.0f}));
    EXPECT_EQ(track.clock(), 500'625);
}
