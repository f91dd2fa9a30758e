#include "recording/record/frame_loop.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "recording/record/gif_export.h"
#include "support/gif_decoder.h"

namespace {

constexpr RecordingGeometry small{4, 2, 4, 2, 0, 0};

// Plays a script of frame times (nullopt: the pool has nothing); at its end it sets
// stop. Every frame is a 4 x 2 texture whose bytes are its index in the script. A
// frame arrives once it was rendered: the clock is brought up to its time.
class ScriptedFrames : public RecordingFrameSource {
public:
    ScriptedFrames(RecordingState& state, std::vector<std::optional<std::int64_t>> script, std::int64_t& clock)
        : state_(state), script_(std::move(script)), clock_(clock) {}

    Result<std::optional<std::int64_t>> next_frame() override {
        if (next_ == script_.size()) {
            state_.stop = true;
            return std::optional<std::int64_t>();
        }
        current_ = next_++;
        log.push_back(script_[current_] ? "frame" : "empty");
        if (fail_time_at && current_ == *fail_time_at) return fail("time failed");
        if (script_[current_]) clock_ = std::max(clock_, *script_[current_]);
        return script_[current_];
    }
    Result<MappedFrameView> map_frame() override {
        log.push_back("map");
        if (fail_map_at && current_ == *fail_map_at) return fail("map failed");
        texture_.assign(4 * 2 * 4, std::uint8_t(current_));
        return MappedFrameView{texture_.data(), 16, 4, 2};
    }
    Result<bool> keep_frame() override {
        log.push_back("keep");
        if (give_up_keep_at && current_ == *give_up_keep_at) {
            kept_.reset();
            return false;
        }
        kept_ = current_;
        return true;
    }
    Result<MappedFrameView> map_kept() override {
        log.push_back("map kept");
        if (!kept_) return fail("nothing kept");
        texture_.assign(4 * 2 * 4, std::uint8_t(*kept_));
        return MappedFrameView{texture_.data(), 16, 4, 2};
    }
    void unmap_frame() override { log.push_back("unmap"); }
    void release_frame() override { log.push_back("release"); }
    void close() override { log.push_back("close"); }

    std::vector<std::string> log;
    std::optional<std::size_t> fail_map_at;
    std::optional<std::size_t> fail_time_at;
    // The script index whose kept copy is given up, as a busy GPU makes the source do.
    std::optional<std::size_t> give_up_keep_at;

private:
    RecordingState& state_;
    std::vector<std::optional<std::int64_t>> script_;
    std::int64_t& clock_;
    std::size_t next_ = 0;
    std::size_t current_ = 0;
    std::optional<std::size_t> kept_;
    std::vector<std::uint8_t> texture_;
};

struct Written {
    char kind;  // 'v' video, 'a' audio
    std::int64_t time;
    std::int64_t duration;
    std::size_t count;       // bytes or samples
    float first = 0;         // first byte or sample
    std::int64_t clock = 0;  // the capture clock when it was written
};

// Records every call; fails the call with the given number (counting from 1).
class RecordingTestSink : public RecordingSink {
public:
    explicit RecordingTestSink(const std::int64_t& clock) : clock_(clock) {}

    Status write_video(std::span<const std::uint8_t> bgra, std::int64_t time, std::int64_t duration) override {
        if (failing()) return fail("video write failed");
        written.push_back({'v', time, duration, bgra.size(), float(bgra[0]), clock_});
        return {};
    }
    Result<std::int64_t> write_audio(std::span<const float> samples, std::int64_t time) override {
        if (failing()) return fail("audio write failed");
        const std::int64_t duration = audio_block_duration(samples.size(), format.channels, format.sample_rate);
        written.push_back({'a', time, duration, samples.size(), samples[0], clock_});
        return duration;
    }
    Status finalize() override {
        ++finalized;
        if (fail_finalize) return fail("finalize failed");
        return {};
    }

    std::vector<Written> written;
    // The encode format that the durations are counted in.
    AudioFormat format{48'000, 2};
    std::optional<int> fail_call;
    bool fail_finalize = false;
    int finalized = 0;

private:
    bool failing() { return fail_call && ++calls_ == *fail_call; }
    const std::int64_t& clock_;
    int calls_ = 0;
};

struct Loop {
    RecordingState state{std::chrono::nanoseconds(0)};
    // The capture clock; each 4 ms sleep advances it by 40,000.
    std::int64_t clock = 0;
    ScriptedFrames frames;
    RecordingTestSink sink{clock};
    // Blocks without a time, then blocks with one (counter times).
    std::deque<std::vector<float>> audio_blocks;
    std::deque<TimedAudioBlock> timed_blocks;
    // Called after each sleep: sound that arrives while the loop waits.
    std::function<void(Loop&)> on_sleep;
    int sleeps = 0;
    FrameLoopSetup setup{small, false, std::nullopt};

    explicit Loop(std::vector<std::optional<std::int64_t>> script) : frames(state, std::move(script), clock) {}

    Result<GifFrameList> run() {
        FrameLoopPorts ports{
            frames,
            sink,
            [&]() -> std::optional<TimedAudioBlock> {
                if (!audio_blocks.empty()) {
                    TimedAudioBlock block{std::move(audio_blocks.front()), std::nullopt, false};
                    audio_blocks.pop_front();
                    return block;
                }
                if (timed_blocks.empty()) return std::nullopt;
                TimedAudioBlock block = std::move(timed_blocks.front());
                timed_blocks.pop_front();
                return block;
            },
            [&](std::chrono::milliseconds ms) {
                EXPECT_EQ(ms.count(), 4);
                ++sleeps;
                clock += 40'000;
                if (on_sleep) on_sleep(*this);
            },
            [&] { return clock; },
        };
        return run_frame_loop(setup, ports, state);
    }

    std::vector<std::int64_t> times(char kind) const {
        std::vector<std::int64_t> out;
        for (const Written& w : sink.written)
            if (w.kind == kind) out.push_back(w.time);
        return out;
    }
    std::vector<Written> samples(char kind) const {
        std::vector<Written> out;
        for (const Written& w : sink.written)
            if (w.kind == kind) out.push_back(w);
        return out;
    }
};

// A script of one frame at start, then count empty polls.
std::vector<std::optional<std::int64_t>> still_after(std::int64_t start, int count) {
    std::vector<std::optional<std::int64_t>> script{start};
    script.resize(std::size_t(count) + 1);
    return script;
}

// Checks that the audio samples follow each other without a gap from 0.
void expect_contiguous_audio(const std::vector<Written>& audio) {
    std::int64_t end = 0;
    for (const Written& a : audio) {
        EXPECT_EQ(a.time, end);
        end = a.time + a.duration;
    }
}

}  // namespace

TEST(RecorderFrameLoop, GateDropsFramesCloserThanASixtiethAndTimesCountFromTheFirst) {
    Loop loop({1'000'000, std::nullopt, 1'100'000, 1'166'666, 1'200'000, 900'000, std::nullopt, 2'000'000});
    ASSERT_TRUE(loop.run().has_value());
    // 900,000 lies before the first frame: relative time 0, within the gate of 166,666.
    // The stop, one sleep after the last frame, shows that frame once more.
    EXPECT_EQ(loop.times('v'), (std::vector<std::int64_t>{0, 166'666, 1'000'000, 1'040'000}));
    for (const Written& w : loop.sink.written) EXPECT_EQ(w.duration, 333'333);
    EXPECT_EQ(loop.state.frames_written.load(), 3u);
    EXPECT_EQ(loop.sleeps, 3);  // two empty polls and the end of the script
    EXPECT_EQ(loop.sink.finalized, 1);
    // A dropped frame is kept in the source, not mapped; the source is closed after
    // the loop.
    EXPECT_EQ(std::vector<std::string>(loop.frames.log.begin(), loop.frames.log.begin() + 8),
              (std::vector<std::string>{"frame", "map", "unmap", "release", "empty", "frame", "keep", "release"}));
    EXPECT_EQ(loop.frames.log.back(), "close");
}

TEST(RecorderFrameLoop, AudioBlocksAreWrittenAtTheAudioClockAndSilenceFillsTheLag) {
    Loop loop({0, 100'000, 3'000'000});
    loop.setup.audio = AudioFormat{48'000, 2};
    loop.audio_blocks = {{0.5f, 0.5f}, {}, {0.2f, 0.2f, 0.2f, 0.2f}};
    ASSERT_TRUE(loop.run().has_value());
    // Frame 0: the waiting blocks (2 and 4 samples: 1 and 2 frames) at the audio
    // clock; the empty block gives nothing. Frame 100,000 is gated. Frame 3,000,000:
    // silence until the clock is no more than 250 ms behind. The stop at 3,040,000:
    // silence up to 60 ms before it, then the newest frame.
    const std::vector<Written>& w = loop.sink.written;
    ASSERT_EQ(w.size(), 18u);
    EXPECT_EQ(w[1].kind, 'a');
    EXPECT_EQ(w[1].first, 0.5f);
    EXPECT_EQ(w[1].duration, 208);  // 1 frame at 48 kHz
    EXPECT_EQ(w[2].time, 208);
    EXPECT_EQ(w[2].first, 0.2f);
    EXPECT_EQ(w[3].kind, 'v');
    EXPECT_EQ(w[3].time, 3'000'000);
    // The clock counts frames: 3 frames are 625, not 3 x 208.
    for (std::size_t i = 4; i < 17; ++i) {
        EXPECT_EQ(w[i].kind, 'a');
        EXPECT_EQ(w[i].count, 1920u);  // 960 stereo frames of zeros
        EXPECT_EQ(w[i].first, 0.0f);
        EXPECT_EQ(w[i].duration, 200'000);
        EXPECT_EQ(w[i].time, 625 + std::int64_t(i - 4) * 200'000);
        EXPECT_EQ(w[i].clock, i < 7 ? 3'000'000 : 3'040'000) << i;  // 600,625 >= 3,000,000 - 2,500,000
    }
    EXPECT_EQ(w[16].time, 2'400'625);  // 2,600,625 >= 3,040,000 - 600,000
    EXPECT_EQ(w[17].kind, 'v');
    EXPECT_EQ(w[17].time, 3'040'000);
    EXPECT_EQ(w[17].first, 2.0f);  // the frame at 3,000,000
    EXPECT_EQ(silence_block(AudioFormat{44'100, 1}).size(), 882u);
}

TEST(RecorderFrameLoop, AFailureEndsTheLoopButWhatWasWrittenIsStillFinalized) {
    struct Case {
        std::optional<int> fail_call;
        std::optional<std::size_t> fail_map_at;
        std::optional<std::size_t> fail_time_at;
        std::string error;
        std::uint32_t frames;
    };
    // Calls: video 0, audio (silence is not due yet), video 1 at 3 s, silence, silence...
    const Case cases[] = {
        {1, std::nullopt, std::nullopt, "video write failed", 0},
        {3, std::nullopt, std::nullopt, "video write failed", 1},
        {4, std::nullopt, std::nullopt, "audio write failed", 2},
        {std::nullopt, 1, std::nullopt, "map failed", 1},
        {std::nullopt, std::nullopt, 2, "time failed", 2},
    };
    for (const Case& c : cases) {
        Loop loop({0, 30'000'000, 60'000'000});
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

TEST(RecorderFrameLoop, AStillScreenRecordsItsWholeLengthAndAllItsSound) {
    // One frame, then 5 s in which the pool gives nothing while 4 ms of sound
    // arrives with every poll; the stop comes after the 1,250th sleep.
    Loop loop(still_after(10'000'000, 1'249));
    loop.setup.audio = AudioFormat{48'000, 2};
    loop.on_sleep = [](Loop& l) { l.audio_blocks.push_back(std::vector<float>(2 * 192, 0.5f)); };
    ASSERT_TRUE(loop.run().has_value());
    EXPECT_EQ(loop.clock, 60'000'000);

    // Video: the frame, a repeat every 100 ms, the frame again at the stop: 0 to
    // 5 s with no gap over 100 ms plus one poll.
    const std::vector<Written> video = loop.samples('v');
    ASSERT_EQ(video.size(), 51u);
    EXPECT_EQ(video.front().time, 0);
    EXPECT_EQ(video.back().time, 50'000'000);
    for (std::size_t i = 0; i < video.size(); ++i) {
        const Written& v = video[i];
        EXPECT_EQ(v.first, 0.0f);  // all from the one frame
        EXPECT_EQ(v.duration, 333'333);
        if (i > 0) {
            EXPECT_LE(v.time - video[i - 1].time, 1'000'000 + 40'000) << v.time;
        }
        // Written at the first poll after it was due.
        EXPECT_LE(v.clock - 10'000'000 - v.time, 40'000) << v.time;
    }
    EXPECT_EQ(loop.state.frames_written.load(), 1u);

    // Sound: every block, in order, without a gap and without silence, each
    // written within one poll of its arrival; the track ends at the stop.
    const std::vector<Written> audio = loop.samples('a');
    ASSERT_EQ(audio.size(), 1'250u);
    expect_contiguous_audio(audio);
    for (const Written& a : audio) {
        EXPECT_EQ(a.first, 0.5f);
        EXPECT_EQ(a.duration, 40'000);
        EXPECT_LE(a.clock - 10'000'000 - (a.time + a.duration), 40'000) << a.time;
    }
    EXPECT_EQ(audio.back().time + audio.back().duration, 50'000'000);
    EXPECT_EQ(loop.sink.written.back().kind, 'v');
    EXPECT_EQ(loop.frames.log.back(), "close");

    // A repeat that cannot be written ends the recording like any other write.
    Loop failing(still_after(0, 30));
    failing.sink.fail_call = 2;
    auto result = failing.run();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(one_line(result.error()), "video write failed");
    EXPECT_EQ(failing.sink.finalized, 1);
}

TEST(RecorderFrameLoop, ASteady60FpsSourceGivesTheSamplesOfEveryFrameAndOnlyTheStopIsAdded) {
    // Frames 1/60 s apart (166,666 or 166,667), four empty polls between them, for
    // 2 s; audio on with nothing playing.
    std::vector<std::optional<std::int64_t>> script;
    std::vector<std::int64_t> frame_times;
    for (int k = 0; k < 120; ++k) {
        const std::int64_t rel = (std::int64_t(k) * 10'000'000 + 30) / 60;
        frame_times.push_back(rel);
        script.push_back(3'000'000 + rel);
        script.insert(script.end(), 4, std::nullopt);
    }
    Loop loop(script);
    loop.setup.audio = AudioFormat{48'000, 2};
    ASSERT_TRUE(loop.run().has_value());
    EXPECT_EQ(loop.state.frames_written.load(), 120u);

    // Every frame at its own time and nothing between them; the stop after the last
    // poll adds one sample.
    const std::int64_t stop = loop.clock - 3'000'000;
    std::vector<std::int64_t> expected = frame_times;
    expected.push_back(stop);
    EXPECT_EQ(loop.times('v'), expected);

    // Silence in 20 ms blocks from 0, up to 60 ms before the stop; each written no
    // later than one block and one poll after it fell 250 ms behind.
    const std::vector<Written> audio = loop.samples('a');
    expect_contiguous_audio(audio);
    ASSERT_FALSE(audio.empty());
    const std::int64_t end = audio.back().time + audio.back().duration;
    EXPECT_GE(end, stop - 600'000);
    EXPECT_LT(end - 200'000, stop - 600'000);
    for (const Written& a : audio) {
        EXPECT_EQ(a.duration, 200'000);
        EXPECT_LE(a.clock - 3'000'000 - a.time, audio_silence_lag + 200'000 + 40'000) << a.time;
    }
}

TEST(RecorderFrameLoop, RepeatsShowTheNewestCapturedFrameAndLeaveTheGateAlone) {
    // The last frame of an animation falls to the gate: written when the gate
    // opens, read back once for that, then repeated and reused at the stop.
    {
        std::vector<std::optional<std::int64_t>> script{0, 100'000};
        script.resize(2 + 30);
        Loop loop(script);
        ASSERT_TRUE(loop.run().has_value());
        const std::vector<Written> video = loop.samples('v');
        ASSERT_EQ(video.size(), 4u);
        EXPECT_EQ(loop.times('v'), (std::vector<std::int64_t>{0, 166'666, 1'166'666, loop.clock}));
        EXPECT_EQ(video[0].first, 0.0f);
        for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(video[i].first, 1.0f) << i;
        EXPECT_EQ(std::count(loop.frames.log.begin(), loop.frames.log.end(), "map kept"), 1);
        EXPECT_EQ(loop.state.frames_written.load(), 2u);
    }
    // After the repeat at 100 ms (written at 104 ms): a frame at 110 ms is still 110 ms
    // from the last captured frame, so the gate lets it through; a frame rendered
    // at 0.99 s but delivered after the repeat goes one unit after it.
    struct Case {
        std::int64_t late_frame;
        std::int64_t written_at;
    };
    const Case cases[] = {{1'100'000, 1'100'000}, {990'000, 1'000'001}, {1'000'000, 1'000'001}};
    for (const Case& c : cases) {
        std::vector<std::optional<std::int64_t>> script = still_after(0, 27);
        script.push_back(c.late_frame);
        script.push_back(c.late_frame + 100'000);  // gated: the gate counts from the late frame's own time
        Loop loop(script);
        loop.setup.record_gif = true;
        auto gifs = loop.run();
        ASSERT_TRUE(gifs.has_value());
        const std::vector<Written> video = loop.samples('v');
        ASSERT_EQ(video.size(), 4u) << c.late_frame;
        EXPECT_EQ(video[1].time, 1'000'000);
        EXPECT_EQ(video[1].clock, 1'040'000);
        EXPECT_EQ(video[2].time, c.written_at);
        EXPECT_EQ(video[2].first, 28.0f);
        EXPECT_EQ(video[3].first, 29.0f);  // the stop shows the gated frame
        EXPECT_EQ(loop.state.frames_written.load(), 2u);
        // The first frame and the late one; the repeats add no picture, and the
        // gated frame, never written before the stop, is not one.
        ASSERT_EQ(gifs->frames.size(), 2u);
        EXPECT_EQ(gifs->frames[1].time, c.written_at);
        EXPECT_EQ(gifs->frames[1].pixels[0], 28);
    }
}

namespace {

// Frames as a pool delivers them: each once the clock has reached its time. Between
// frames the loop polls an empty pool, and each poll's sleep moves the clock 4 ms.
std::vector<std::optional<std::int64_t>> paced(const std::vector<std::int64_t>& frame_times) {
    std::vector<std::optional<std::int64_t>> script;
    std::int64_t clock = 0;
    for (std::int64_t t : frame_times) {
        for (; clock < t; clock += 40'000) script.push_back(std::nullopt);
        script.push_back(t);
    }
    return script;
}

std::size_t read_backs(const std::vector<std::string>& log) {
    return std::size_t(std::count(log.begin(), log.end(), "map") + std::count(log.begin(), log.end(), "map kept"));
}

}  // namespace

TEST(RecorderFrameLoop, TheLastGatedFrameOfABurstIsWrittenWhenTheGateOpens) {
    // A burst 5 ms apart after the first frame, then a still screen: the frame at
    // 15 ms is the newest when the gate opens at 16.7 ms.
    const std::vector<std::int64_t> burst{0, 50'000, 100'000, 150'000};
    std::vector<std::optional<std::int64_t>> script = paced(burst);
    const std::size_t last_of_burst = script.size() - 1;
    script.resize(script.size() + 5);
    Loop loop(script);
    loop.setup.record_gif = true;
    auto gifs = loop.run();
    ASSERT_TRUE(gifs.has_value());

    const std::vector<Written> video = loop.samples('v');
    ASSERT_EQ(video.size(), 3u);  // the first frame, the burst's last, the stop
    EXPECT_EQ(video[0].time, 0);
    EXPECT_EQ(video[1].time, 166'666);
    EXPECT_EQ(video[1].first, float(last_of_burst));
    // Within one poll of the gate opening, and stamped within one source frame of
    // its capture.
    EXPECT_GE(video[1].clock, 166'666);
    EXPECT_LT(video[1].clock, 166'666 + 40'000);
    EXPECT_LE(video[1].time - burst.back(), 50'000);
    // A captured frame: counted, and the gate runs from it; the stop repeats it.
    EXPECT_EQ(loop.state.frames_written.load(), 2u);
    EXPECT_EQ(video[2].first, float(last_of_burst));
    EXPECT_EQ(loop.frames.log[std::size_t(std::find(loop.frames.log.begin(), loop.frames.log.end(), "map kept") -
                                          loop.frames.log.begin()) -
                              1],
              "empty");
    EXPECT_EQ(std::count(loop.frames.log.begin(), loop.frames.log.end(), "keep"), 3);
    EXPECT_EQ(read_backs(loop.frames.log), 2u);

    // A frame that passes the gate by itself before the next poll is written instead.
    const std::vector<std::optional<std::int64_t>> passing = paced({0, 150'000, 170'000});
    Loop passed(passing);
    ASSERT_TRUE(passed.run().has_value());
    EXPECT_EQ(passed.times('v'), (std::vector<std::int64_t>{0, 170'000, passed.clock}));
    EXPECT_EQ(passed.samples('v')[1].first, float(passing.size() - 1));
    EXPECT_EQ(passed.state.frames_written.load(), 2u);

    // The source gives the burst's last copy up (a busy GPU), and with it the one
    // before: nothing is written when the gate opens, the repeats show the last
    // written frame, and a later frame is written as usual.
    std::vector<std::optional<std::int64_t>> given_up = paced({0, 50'000, 100'000, 150'000});
    const std::size_t dropped = given_up.size() - 1;
    given_up.resize(given_up.size() + 30);  // past the 100 ms repeat
    given_up.push_back(1'400'000);
    const std::size_t later = given_up.size() - 1;
    given_up.resize(given_up.size() + 3);
    Loop busy(given_up);
    busy.frames.give_up_keep_at = dropped;
    ASSERT_TRUE(busy.run().has_value());
    EXPECT_EQ(busy.times('v'), (std::vector<std::int64_t>{0, 1'000'000, 1'400'000, busy.clock}));
    const std::vector<Written> shown = busy.samples('v');
    EXPECT_EQ(shown[0].first, 0.0f);
    EXPECT_EQ(shown[1].first, 0.0f);
    EXPECT_EQ(shown[2].first, float(later));
    EXPECT_EQ(shown[3].first, float(later));
    EXPECT_EQ(std::count(busy.frames.log.begin(), busy.frames.log.end(), "map kept"), 0);
    EXPECT_EQ(busy.state.frames_written.load(), 2u);
}

TEST(RecorderFrameLoop, ASteady144HzSourceIsReadBackOncePerWrittenSample) {
    // 144 frames a second for 2 s; the last one falls to the gate, so the stop
    // shows a kept frame too.
    std::vector<std::int64_t> times;
    for (int k = 0; k < 2 * 144 + 1; ++k) times.push_back(std::int64_t(k) * 10'000'000 / 144);
    const std::vector<std::optional<std::int64_t>> script = paced(times);
    Loop loop(script);
    ASSERT_TRUE(loop.run().has_value());
    const std::vector<Written> video = loop.samples('v');
    EXPECT_EQ(read_backs(loop.frames.log), video.size());
    // Each sample stamped at most one source frame after the capture of its picture
    // (the newest frame by then whose index, modulo 256, is the picture's bytes).
    for (const Written& v : video) {
        std::optional<std::int64_t> captured;
        for (std::size_t j = 0; j < script.size(); ++j)
            if (script[j] && *script[j] <= v.time && j % 256 == std::size_t(v.first)) captured = *script[j];
        ASSERT_TRUE(captured.has_value()) << v.time;
        if (&v != &video.back()) {
            EXPECT_LE(v.time - *captured, 10'000'000 / 144 + 1) << v.time;
        }
    }
    // Every sample but the stop is a captured frame, about 60 a second: each 1/60 s
    // after the one before, or within one poll of that.
    EXPECT_EQ(loop.state.frames_written.load(), video.size() - 1);
    EXPECT_GE(video.size(), 2u * 50);
    for (std::size_t i = 1; i + 1 < video.size(); ++i) {
        const std::int64_t gap = video[i].time - video[i - 1].time;
        EXPECT_GE(gap, 166'666) << i;
        EXPECT_LT(gap, 166'666 + 40'000) << i;
    }
}

TEST(RecorderFrameLoop, WithNothingPlayingAStillScreenGetsSilenceUpToTheStop) {
    Loop loop(still_after(0, 3 * 25 - 1));
    loop.setup.audio = AudioFormat{44'100, 1};
    loop.sink.format = *loop.setup.audio;
    ASSERT_TRUE(loop.run().has_value());
    EXPECT_EQ(loop.times('v'), (std::vector<std::int64_t>{0, 1'000'000, 2'000'000, 3'000'000}));
    const std::vector<Written> audio = loop.samples('a');
    expect_contiguous_audio(audio);
    // 200,000 each: up to 60 ms before the stop at 3 s, written as the clock went
    // 250 ms past them, the last ones at the stop.
    ASSERT_EQ(audio.size(), 12u);
    for (const Written& a : audio) {
        EXPECT_EQ(a.count, 882u);
        EXPECT_EQ(a.first, 0.0f);
        EXPECT_LE(a.clock - a.time, audio_silence_lag + 200'000 + 40'000) << a.time;
    }

    // Stopped 4 ms after the first frame: one block all the same, so that the sound
    // track is not empty.
    Loop quick({0});
    quick.setup.audio = AudioFormat{48'000, 2};
    ASSERT_TRUE(quick.run().has_value());
    EXPECT_EQ(quick.times('v'), (std::vector<std::int64_t>{0, 40'000}));
    ASSERT_EQ(quick.samples('a').size(), 1u);
    EXPECT_EQ(quick.samples('a')[0].count, 1920u);
}

namespace {

// The GIF as the export writes it, decoded, with the recording's list beside it.
struct RecordedGif {
    GifFrameList list;
    DecodedGif gif;
    std::vector<std::int64_t> delays;  // hundredths of a second
    // When each image starts to show, in hundredths from the GIF's start.
    std::vector<std::int64_t> starts;
};

RecordedGif record_gif(Loop& loop) {
    loop.setup.record_gif = true;
    auto list = loop.run();
    EXPECT_TRUE(list.has_value());
    RecordedGif out{list.value_or(GifFrameList{}), {}, {}, {}};
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(write_gif(out.list.frames, out.list.stop, [&](std::span<const std::uint8_t> piece) -> Status {
                    bytes.insert(bytes.end(), piece.begin(), piece.end());
                    return {};
                }).has_value());
    std::string why;
    auto gif = decode_gif(bytes, &why);
    EXPECT_TRUE(gif.has_value()) << why;
    out.gif = gif.value_or(DecodedGif{});
    std::int64_t at = 0;
    for (const DecodedGifImage& image : out.gif.images) {
        out.starts.push_back(at);
        out.delays.push_back(image.delay);
        at += image.delay;
    }
    return out;
}

// The picture an image shows: the script index its frame came from.
int script_index(const RecordedGif& r, std::size_t image) { return gif_image_rgba(r.gif, r.gif.images[image])[0]; }

std::vector<std::int64_t> times_of(std::int64_t first, std::int64_t step, std::int64_t end) {
    std::vector<std::int64_t> times;
    for (std::int64_t t = first; t < end; t += step) times.push_back(t);
    return times;
}

constexpr std::int64_t sixtieth = 166'667;  // a 60 Hz source's frame time, rounded up

}  // namespace

TEST(RecorderFrameLoopGif, AMinuteOfMotionPlaysForAMinuteInAtMost240Frames) {
    Loop loop(paced(times_of(0, sixtieth, 600'000'000)));
    const RecordedGif r = record_gif(loop);
    const std::int64_t length = loop.clock;  // the stop, from the first frame at 0
    ASSERT_EQ(loop.state.frames_written.load(), 3600u);

    const std::vector<GifFrame>& frames = r.list.frames;
    ASSERT_LE(frames.size(), 240u);
    ASSERT_GE(frames.size(), 120u);
    ASSERT_EQ(r.gif.images.size(), frames.size());
    EXPECT_EQ(frames.front().time, 0);
    // Spread over the whole minute: no gap longer than the spacing reached (four
    // halvings: 400 ms) and a source frame.
    for (std::size_t k = 1; k < frames.size(); ++k)
        EXPECT_LE(frames[k].time - frames[k - 1].time, 4'000'000 + sixtieth);
    EXPECT_GE(frames.back().time, length - 4'000'000 - sixtieth);
    EXPECT_EQ(r.list.stop, length);

    // It plays as long as the recording, and each image shows when its frame was
    // recorded.
    EXPECT_NEAR(double(r.starts.back() + r.delays.back()), double(length) / 100'000, 2.0);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        EXPECT_NEAR(double(r.starts[k]), double(frames[k].time) / 100'000, 1.0) << k;
        EXPECT_EQ(gif_image_rgba(r.gif, r.gif.images[k]), frames[k].pixels) << k;
    }
}

TEST(RecorderFrameLoopGif, AChangeOnAStillScreenShowsAtItsTimeAndStays) {
    struct Case {
        const char* what;
        std::vector<std::int64_t> frames;
        std::vector<std::int64_t> delays;  // all but the last
    };
    const Case cases[] = {
        {"one change at 5 s", {0, 50'000'000}, {500}},
        // A click: two written frames 20 ms apart. The second joins at the first
        // still repeat, so the GIF ends on the screen after the click.
        {"a click at 5 s", {0, 50'000'000, 50'200'000}, {500, 2}},
    };
    for (const Case& c : cases) {
        std::vector<std::optional<std::int64_t>> script = paced(c.frames);
        const std::size_t change = script.size() - 1;
        script.resize(script.size() + 1250);  // 5 s more of a still screen
        Loop loop(script);
        const RecordedGif r = record_gif(loop);
        ASSERT_EQ(r.gif.images.size(), c.frames.size()) << c.what;
        EXPECT_EQ(script_index(r, 0), 0) << c.what;
        EXPECT_EQ(script_index(r, c.frames.size() - 1), int(change % 256)) << c.what;
        EXPECT_EQ(std::vector<std::int64_t>(r.delays.begin(), r.delays.end() - 1), c.delays) << c.what;
        // The change shows to the stop.
        EXPECT_NEAR(double(r.starts.back() + r.delays.back()), double(loop.clock) / 100'000, 1.0) << c.what;
        EXPECT_GT(r.delays.back(), 400) << c.what;
    }
}

TEST(RecorderFrameLoopGif, ShortMotionKeepsAFrameEvery50MsWithItsRealDelay) {
    // 3.5 s at 60 fps: every third frame is 50 ms after the last GIF frame; the
    // newest, 33 ms after the last of those, joins at the stop.
    Loop loop(paced(times_of(0, sixtieth, 35'000'000)));
    const RecordedGif r = record_gif(loop);
    const std::vector<GifFrame>& frames = r.list.frames;
    ASSERT_EQ(loop.state.frames_written.load(), 210u);
    ASSERT_EQ(frames.size(), 71u);
    ASSERT_EQ(r.gif.images.size(), 71u);
    for (std::size_t k = 0; k < 70; ++k) EXPECT_EQ(frames[k].time, std::int64_t(k) * 3 * sixtieth) << k;
    EXPECT_EQ(frames[70].time, 209 * sixtieth);
    for (std::size_t k = 0; k + 1 < 70; ++k) EXPECT_EQ(r.delays[k], 5) << k;
    EXPECT_EQ(r.delays[69], 3);  // 207 to 209: 33 ms
    // From 3.483 s to the stop, at least 2 hundredths.
    EXPECT_EQ(r.delays[70], std::max<std::int64_t>(2, (loop.clock + 50'000) / 100'000 - 348));
    EXPECT_NEAR(double(r.starts[70] + r.delays[70]), double(loop.clock) / 100'000, 2.0);
}
