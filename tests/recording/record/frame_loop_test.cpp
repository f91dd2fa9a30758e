#include "recording/record/frame_loop.h"

#include <deque>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

constexpr RecordingGeometry small{4, 2, 4, 2, 0, 0};

// Plays a script of frame times (nullopt: the pool has nothing); at its end it sets
// stop. Every frame is a 4 x 2 texture whose bytes are its index in the script.
class ScriptedFrames : public RecordingFrameSource {
public:
    ScriptedFrames(RecordingState& state, std::vector<std::optional<std::int64_t>> script)
        : state_(state), script_(std::move(script)) {}

    Result<std::optional<std::int64_t>> next_frame() override {
        if (next_ == script_.size()) {
            state_.stop = true;
            return std::optional<std::int64_t>();
        }
        current_ = next_++;
        log.push_back(script_[current_] ? "frame" : "empty");
        if (fail_time_at && current_ == *fail_time_at) return fail("time failed");
        return script_[current_];
    }
    Result<MappedFrameView> map_frame() override {
        log.push_back("map");
        if (fail_map_at && current_ == *fail_map_at) return fail("map failed");
        texture_.assign(4 * 2 * 4, std::uint8_t(current_));
        return MappedFrameView{texture_.data(), 16, 4, 2};
    }
    void unmap_frame() override { log.push_back("unmap"); }
    void release_frame() override { log.push_back("release"); }
    void close() override { log.push_back("close"); }

    std::vector<std::string> log;
    std::optional<std::size_t> fail_map_at;
    std::optional<std::size_t> fail_time_at;

private:
    RecordingState& state_;
    std::vector<std::optional<std::int64_t>> script_;
    std::size_t next_ = 0;
    std::size_t current_ = 0;
    std::vector<std::uint8_t> texture_;
};

struct Written {
    char kind;  // 'v' video, 'a' audio
    std::int64_t time;
    std::int64_t duration;
    std::size_t count;  // bytes or samples
    float first = 0;    // first byte or sample
};

// Records every call; fails the call with the given number (counting from 1).
class RecordingTestSink : public RecordingSink {
public:
    explicit RecordingTestSink(AudioFormat format = {48'000, 2}) : format_(format) {}

    Status write_video(std::span<const std::uint8_t> bgra, std::int64_t time, std::int64_t duration) override {
        if (failing()) return fail("video write failed");
        written.push_back({'v', time, duration, bgra.size(), float(bgra[0])});
        return {};
    }
    Result<std::int64_t> write_audio(std::span<const float> samples, std::int64_t time) override {
        if (failing()) return fail("audio write failed");
        const std::int64_t duration = audio_block_duration(samples.size(), format_.channels, format_.sample_rate);
        written.push_back({'a', time, duration, samples.size(), samples[0]});
        return duration;
    }
    Status finalize() override {
        ++finalized;
        if (fail_finalize) return fail("finalize failed");
        return {};
    }

    std::vector<Written> written;
    std::optional<int> fail_call;
    bool fail_finalize = false;
    int finalized = 0;

private:
    bool failing() { return fail_call && ++calls_ == *fail_call; }
    AudioFormat format_;
    int calls_ = 0;
};

struct Loop {
    RecordingState state{std::chrono::nanoseconds(0)};
    ScriptedFrames frames;
    RecordingTestSink sink;
    std::deque<std::vector<float>> audio_blocks;
    int sleeps = 0;
    FrameLoopSetup setup{small, false, std::nullopt};

    explicit Loop(std::vector<std::optional<std::int64_t>> script) : frames(state, std::move(script)) {}

    Result<std::vector<GifFrame>> run() {
        FrameLoopPorts ports{
            frames,
            sink,
            [&]() -> std::optional<std::vector<float>> {
                if (audio_blocks.empty()) return std::nullopt;
                auto block = std::move(audio_blocks.front());
                audio_blocks.pop_front();
                return block;
            },
            // A stand-in resampler: doubles each value, and holds back one-sample blocks.
            [](std::span<const float> in) {
                std::vector<float> out;
                if (in.size() > 1)
                    for (float v : in) out.push_back(v * 2);
                return out;
            },
            [&](std::chrono::milliseconds ms) {
                EXPECT_EQ(ms.count(), 4);
                ++sleeps;
            },
        };
        return run_frame_loop(setup, ports, state);
    }

    std::vector<std::int64_t> times(char kind) const {
        std::vector<std::int64_t> out;
        for (const Written& w : sink.written)
            if (w.kind == kind) out.push_back(w.time);
        return out;
    }
};

}  // namespace

TEST(RecorderFrameLoop, GateDropsFramesCloserThanASixtiethAndTimesCountFromTheFirst) {
    Loop loop({1'000'000, std::nullopt, 1'100'000, 1'166'666, 1'200'000, 900'000, std::nullopt, 2'000'000});
    ASSERT_TRUE(loop.run().has_value());
    // 900,000 lies before the first frame: relative time 0, within the gate of 166,666.
    EXPECT_EQ(loop.times('v'), (std::vector<std::int64_t>{0, 166'666, 1'000'000}));
    for (const Written& w : loop.sink.written) EXPECT_EQ(w.duration, 333'333);
    EXPECT_EQ(loop.state.frames_written.load(), 3u);
    EXPECT_EQ(loop.sleeps, 3);  // two empty polls and the end of the script
    EXPECT_EQ(loop.sink.finalized, 1);
    // A dropped frame is released unmapped; the source is closed after the loop.
    EXPECT_EQ(std::vector<std::string>(loop.frames.log.begin(), loop.frames.log.begin() + 6),
              (std::vector<std::string>{"frame", "map", "unmap", "release", "empty", "frame"}));
    EXPECT_EQ(loop.frames.log[6], "release");
    EXPECT_EQ(loop.frames.log.back(), "close");
}

TEST(RecorderFrameLoop, AudioBlocksAreResampledAtTheAudioClockAndSilenceFillsTheLag) {
    Loop loop({0, 100'000, 1'000'000});
    loop.setup.audio = AudioFormat{48'000, 2};
    loop.audio_blocks = {{0.25f, 0.25f}, {}, {0.5f}, {0.1f, 0.1f, 0.1f, 0.1f}};
    ASSERT_TRUE(loop.run().has_value());
    // Frame 0: the waiting blocks (2 and 4 samples doubled: 1 and 2 frames) at the
    // clock; the empty block and the held-back one give nothing. Frame 100,000 is
    // gated. Frame 1,000,000: silence until the clock is no more than 60 ms behind.
    const std::vector<Written>& w = loop.sink.written;
    ASSERT_EQ(w.size(), 6u);
    EXPECT_EQ(w[1].kind, 'a');
    EXPECT_EQ(w[1].first, 0.5f);
    EXPECT_EQ(w[1].duration, 208);  // 1 frame at 48 kHz
    EXPECT_EQ(w[2].time, 208);
    EXPECT_EQ(w[2].first, 0.2f);
    EXPECT_EQ(w[3].kind, 'v');
    EXPECT_EQ(w[3].time, 1'000'000);
    for (std::size_t i = 4; i < 6; ++i) {
        EXPECT_EQ(w[i].count, 1920u);  // 960 stereo frames of zeros
        EXPECT_EQ(w[i].first, 0.0f);
        EXPECT_EQ(w[i].duration, 200'000);
    }
    EXPECT_EQ(w[4].time, 624);
    EXPECT_EQ(w[5].time, 200'624);  // 400,624 >= 1,000,000 - 600,000: done
    EXPECT_EQ(silence_block(AudioFormat{44'100, 1}).size(), 882u);
}

TEST(RecorderFrameLoop, EveryThirdWrittenFrameBecomesAGifFrameUpTo240) {
    std::vector<std::optional<std::int64_t>> script;
    for (int i = 0; i < 800; ++i) script.push_back(std::int64_t(i) * 200'000);
    Loop loop(script);
    loop.setup.record_gif = true;
    auto gifs = loop.run();
    ASSERT_TRUE(gifs.has_value());
    ASSERT_EQ(gifs->size(), 240u);
    // Each frame's bytes are its index: GIF frame k comes from written frame 3k.
    EXPECT_EQ((*gifs)[1].pixels[0], 3);
    EXPECT_EQ((*gifs)[239].pixels[0], std::uint8_t(717));
    EXPECT_EQ((*gifs)[0].width, 4u);
    EXPECT_EQ((*gifs)[0].pixels[3], 255);

    Loop without({0, 200'000});
    auto none = without.run();
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

TEST(RecorderFrameLoop, AFailureEndsTheLoopButWhatWasWrittenIsStillFinalized) {
    struct Case {
        std::optional<int> fail_call;
        std::optional<std::size_t> fail_map_at;
    std::optional<std::size_t> fail_time_at;
        std::string error;
        std::uint32_t frames;
    };
    // Calls: video 0, audio (silence is not due yet), video 1, silence, silence...
    const Case cases[] = {
        {1, std::nullopt, std::nullopt, "video write failed", 0},
        {3, std::nullopt, std::nullopt, "video write failed", 1},
        {4, std::nullopt, std::nullopt, "audio write failed", 2},
        {std::nullopt, 1, std::nullopt, "map failed", 1},
        {std::nullopt, std::nullopt, 2, "time failed", 2},
    };
    for (const Case& c : cases) {
        Loop loop({0, 1'000'000, 2'000'000});
        loop.setup.audio = AudioFormat{48'000, 2};
        loop.audio_blocks = {{0.5f, 0.5f}};
        loop.sink.fail_call = c.fail_call;
        loop.frames.fail_map_at = c.fail_map_at;
        loop.frames.fail_time_at = c.fail_time_at;
        auto result = loop.run();
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(one_line(result.error()), c.error);
        EXPECT_EQ(loop.state.frames_written.load(), c.frames);
        EXPECT_EQ(loop.sink.finalized, 1);
        EXPECT_NE(loop.frames.log.back(), "close");
    }
}

TEST(RecorderFrameLoop, TheEndReportsAFailedFinalizeOrNoFrames) {
    Loop failed({0});
    failed.sink.fail_finalize = true;
    auto a = failed.run();
    ASSERT_FALSE(a.has_value());
    EXPECT_EQ(one_line(a.error()), "finalize mp4: finalize failed");

    Loop nothing({std::nullopt});
    auto b = nothing.run();
    ASSERT_FALSE(b.has_value());
    EXPECT_EQ(one_line(b.error()), "no frames captured");

    Loop stopped_first({});
    stopped_first.sink.fail_finalize = true;
    auto c = stopped_first.run();
    ASSERT_FALSE(c.has_value());
    EXPECT_EQ(one_line(c.error()), "finalize mp4: finalize failed");
}
