// Sound and picture stay in sync over an hour: a simulated device whose clock runs
// off the performance counter, a capture thread that is late to poll, stalls once
// and meets a loopback pause, and the recorder's frame loop, all on one simulated
// clock in one thread. The capture side is the real packet loop, stream clock and
// resampler; the recorder side is the real frame loop and audio track.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include <fmt/format.h>

#include "recording/audio/capture.h"
#include "recording/audio/encode_format.h"
#include "recording/record/frame_loop.h"

namespace {

constexpr std::int64_t ms = 10'000;
constexpr std::int64_t second = 1'000 * ms;
constexpr std::uint32_t rate = 48'000;
constexpr std::uint32_t packet_frames = 480;  // 10 ms of the device's own clock
constexpr float level = 0.25f;                // every device frame: never silence

// A small deterministic generator (the standard distributions differ between
// libraries).
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // Uniform in [0, n).
    std::int64_t below(std::int64_t n) {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return std::int64_t((state_ >> 33) % std::uint64_t(n));
    }

private:
    std::uint64_t state_;
};

struct Scenario {
    const char* name;
    double ppm = 0;                                 // the device clock against the counter
    bool jitter = true;                             // capture polls up to 150 ms late now and then
    std::int64_t stall = 1'200 * second;            // the capture thread stops for 500 ms then
    std::int64_t pause = 2'400 * second;            // loopback: no packets for 10 s from then
    std::int64_t timestamp_error = 1'800 * second;  // one packet with a timestamp error about then
    std::int64_t length = 3'600 * second;
};

// The device: a 10 ms packet every 10 ms of its own clock into a 200 ms buffer;
// when the buffer is full, packets are lost and the next one kept is flagged
// as a discontinuity. Mono 32-bit float.
class SimulatedDevice : public AudioCaptureStream {
public:
    SimulatedDevice(const Scenario& s, std::int64_t start, std::int64_t origin, Random& random)
        : scenario_(s),
          start_(start),
          origin_(origin),
          random_(random),
          frame_units_(10'000'000.0 / (double(rate) * (1.0 + s.ppm * 1e-6))),
          data_(packet_frames * 4) {
        for (std::uint32_t i = 0; i < packet_frames; ++i) std::memcpy(data_.data() + 4 * i, &level, 4);
    }

    DeviceMixFormat format() const override {
        return DeviceMixFormat{
            .rate = rate, .channels = 1, .channel_mask = 0x4, .sample = SampleType::Float32, .block_align = 4};
    }
    Result<std::uint32_t> next_packet_size() override { return buffer_.empty() ? 0u : packet_frames; }
    Result<AudioPacket> get_buffer() override {
        const Packet& p = buffer_.front();
        return AudioPacket{
            .data = data_.data(), .frames = packet_frames, .flags = p.flags, .counter_position = p.position};
    }
    void release_buffer(std::uint32_t) override { buffer_.pop_front(); }
    void stop() override {}

    // Packets whose last frame was recorded by time.
    void produce_until(std::int64_t time) {
        for (;;) {
            const double begin = double(start_) + double(next_) * packet_frames * frame_units_;
            const double end = begin + packet_frames * frame_units_;
            if (end > double(time)) return;
            ++next_;
            const std::int64_t rel = std::int64_t(begin) - origin_;
            if (scenario_.pause >= 0 && rel >= scenario_.pause && rel < scenario_.pause + 10 * second) continue;
            if (buffer_.size() == 20) {
                lost_ = true;
                continue;
            }
            // The counter position: the time of the first frame, give or take 50 us.
            Packet p{std::uint64_t(std::llround(begin)) + std::uint64_t(random_.below(1'000)) - 500, 0};
            if (lost_) p.flags |= packet_flag_discontinuity;
            lost_ = false;
            if (scenario_.timestamp_error >= 0 && !timestamp_error_sent_ && rel >= scenario_.timestamp_error) {
                p.flags |= packet_flag_timestamp_error;
                p.position = 0;
                timestamp_error_sent_ = true;
            }
            buffer_.push_back(p);
        }
    }

private:
    struct Packet {
        std::uint64_t position;
        std::uint32_t flags;
    };
    const Scenario& scenario_;
    std::int64_t start_;
    std::int64_t origin_;
    Random& random_;
    double frame_units_;
    std::vector<std::uint8_t> data_;
    std::deque<Packet> buffer_;
    std::uint64_t next_ = 0;
    bool lost_ = false;
    bool timestamp_error_sent_ = false;
};

// Frames at 30 per second from the origin on; stop at the scenario's end.
class SteadyFrames : public RecordingFrameSource {
public:
    SteadyFrames(const std::int64_t& now, std::int64_t origin) : now_(now), next_(origin) {}
    Result<std::optional<std::int64_t>> next_frame() override {
        if (now_ < next_) return std::optional<std::int64_t>();
        const std::int64_t time = next_;
        next_ += 333'333;
        return std::optional(time);
    }
    Result<MappedFrameView> map_frame() override { return MappedFrameView{pixels_.data(), 8, 2, 2}; }
    Result<bool> keep_frame() override { return true; }
    Result<MappedFrameView> map_kept() override { return map_frame(); }
    void unmap_frame() override {}
    void release_frame() override {}
    void close() override {}

private:
    const std::int64_t& now_;
    std::int64_t next_;
    std::vector<std::uint8_t> pixels_ = std::vector<std::uint8_t>(16, 0);
};

// Half-open windows of relative time where silence or dropped sound is allowed.
struct Windows {
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    bool covers(std::int64_t from, std::int64_t to) const {
        for (const auto& [a, b] : spans)
            if (from >= a && to <= b) return true;
        return false;
    }
};

// Counts what the frame loop writes without keeping it: silent frames outside the
// windows, and that the samples follow each other at the clock.
class CountingSink : public RecordingSink {
public:
    explicit CountingSink(const Windows& allowed) : allowed_(allowed) {}

    Status write_video(std::span<const std::uint8_t>, std::int64_t, std::int64_t) override { return {}; }
    Result<std::int64_t> write_audio(std::span<const float> samples, std::int64_t time) override {
        if (time != clock()) ++misplaced;
        bool sound = false;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (samples[i] != 0.0f) {
                sound = true;
                continue;
            }
            ++silence;
            const std::int64_t t = frame_time(frames + i);
            if (!allowed_.covers(t, t)) {
                if (stray_silence == 0) first_stray_silence = t;
                ++stray_silence;
            }
        }
        frames += samples.size();
        if (sound) {
            ++sound_writes;
            last_sound_frames = samples.size();
        }
        return audio_block_duration(samples.size(), 1, rate);
    }
    Status finalize() override { return {}; }

    static std::int64_t frame_time(std::uint64_t frame) { return std::int64_t(frame * 10'000'000 / rate); }
    std::int64_t clock() const { return frame_time(frames); }

    std::uint64_t frames = 0;
    std::uint64_t sound_writes = 0;
    std::size_t last_sound_frames = 0;
    std::uint64_t stray_silence = 0;
    std::int64_t first_stray_silence = 0;
    std::uint64_t silence = 0;
    std::uint64_t misplaced = 0;

private:
    const Windows& allowed_;
};

struct Outcome {
    std::uint64_t stray_silence = 0;
    std::uint64_t stray_drops = 0;
    std::uint64_t silence = 0;
    std::uint64_t drops = 0;
    std::uint64_t misplaced = 0;
    double worst_d_ms = 0;     // |block time - clock| before placement
    double worst_sync_ms = 0;  // |time of the written sound - where it was written|
    std::uint64_t blocks = 0;
    double track_seconds = 0;
    std::string first_fault;
    std::int64_t first_silence = 0;
};

// Runs one scenario: the capture thread's packet loop on the simulated device, the
// blocks over the channel, the frame loop over the simulated clock.
Outcome simulate(const Scenario& s) {
    Random random(0x5eed + std::uint64_t(s.ppm + 1'000));
    const std::int64_t origin = 50'000 * second;  // the first video frame, on the counter
    std::int64_t now = origin - 300 * ms;         // the capture starts a little before it
    SimulatedDevice device(s, now + 123, origin, random);
    const AudioFormat encode{rate, 1};
    Resampler resampler = make_resampler(device.format(), encode);
    StreamClock stream_clock(rate, rate);
    auto [sender, receiver] = make_audio_channel();

    // Where silence and drops are allowed. The stall starts, for the sound, at the
    // capture thread's last poll before it, less the packet not yet complete then
    // and the 5 ms that the track may be off its time.
    Windows allowed;
    allowed.spans.push_back({0, 1 * ms});  // the first block straddles time 0
    if (s.pause >= 0) allowed.spans.push_back({s.pause - 10 * ms, s.pause + 10 * second + 10 * ms});
    // The stop fills from the last block to 60 ms before it.
    allowed.spans.push_back({s.length - 250 * ms, s.length + second});
    // And the blocks whose d may be large: the first after the pause.
    Windows replaced = allowed;
    if (s.pause >= 0) replaced.spans.push_back({s.pause - 10 * ms, s.pause + 10 * second + 250 * ms});

    std::int64_t next_poll = now;
    const auto capture_until = [&](std::int64_t time) {
        while (next_poll <= time) {
            device.produce_until(next_poll);
            drain_packets(device, resampler, stream_clock, sender);
            std::int64_t gap = 10 * ms + random.below(2 * ms);
            if (s.jitter && random.below(50) == 0) gap += random.below(140 * ms);
            const std::int64_t rel = next_poll + gap - origin;
            if (s.stall >= 0 && rel >= s.stall && rel < s.stall + 500 * ms) {
                const std::pair<std::int64_t, std::int64_t> stall{next_poll - origin - 15 * ms,
                                                                  s.stall + 500 * ms + 250 * ms};
                allowed.spans.push_back(stall);
                replaced.spans.push_back(stall);
                gap = s.stall + 500 * ms + origin - next_poll;
            }
            next_poll += gap;
        }
    };

    RecordingState state(std::chrono::nanoseconds(0));
    SteadyFrames frames(now, origin);
    CountingSink sink(allowed);
    Outcome out;

    // The block handed out last, and what the sink held before it was placed.
    std::optional<TimedAudioBlock> previous;
    std::uint64_t writes_before = 0;
    const auto account = [&] {
        if (!previous) return;
        const std::size_t n = previous->samples.size();
        const std::size_t written = sink.sound_writes > writes_before ? sink.last_sound_frames : 0;
        const std::int64_t rel = *previous->time - origin;
        if (written < n) {
            if (rel >= 0) out.drops += n - written;
            const std::int64_t dropped_end = rel + std::int64_t((n - written) * 10'000'000 / rate);
            // Frames before time 0 are not part of the recording.
            if (dropped_end > 0 && !allowed.covers(std::max<std::int64_t>(rel, 0), dropped_end)) {
                out.stray_drops += n - written;
                if (out.first_fault.empty()) out.first_fault = fmt::format("{} frames dropped at {}", n - written, rel);
            }
        }
        if (written > 0 && rel > 60 * second) {
            const std::int64_t kept = rel + std::int64_t((n - written) * 10'000'000 / rate);
            const std::int64_t at = CountingSink::frame_time(sink.frames - written);
            out.worst_sync_ms = std::max(out.worst_sync_ms, std::abs(double(kept - at)) / double(ms));
        }
        previous.reset();
    };
    FrameLoopPorts ports{
        frames,
        sink,
        [&]() -> std::optional<TimedAudioBlock> {
            account();
            TimedAudioBlock block;
            if (receiver.try_receive(block) != ReceiveStatus::Received) return std::nullopt;
            ++out.blocks;
            if (block.time) {
                const std::int64_t rel = *block.time - origin;
                const double d = std::abs(double(rel - sink.clock())) / double(ms);
                if (rel > 60 * second && !replaced.covers(rel, rel)) {
                    if (d > 5.0 && out.first_fault.empty()) out.first_fault = fmt::format("d {} ms at {}", d, rel);
                    out.worst_d_ms = std::max(out.worst_d_ms, d);
                }
                previous = block;
                writes_before = sink.sound_writes;
            }
            return block;
        },
        [&](std::chrono::milliseconds d) {
            now += d.count() * ms;
            capture_until(now);
            if (now - origin >= s.length) state.stop = true;
        },
        [&] { return now; },
    };
    capture_until(now);
    const FrameLoopSetup setup{RecordingGeometry{2, 2, 2, 2, 0, 0}, false, encode};
    EXPECT_TRUE(run_frame_loop(setup, ports, state).has_value()) << s.name;
    account();
    out.stray_silence = sink.stray_silence;
    out.first_silence = sink.first_stray_silence;
    out.silence = sink.silence;
    if (sink.stray_silence > 0 && out.first_fault.empty())
        out.first_fault = fmt::format("silence at {}", sink.first_stray_silence);
    out.misplaced = sink.misplaced;
    out.track_seconds = double(sink.clock()) / double(second);
    return out;
}

}  // namespace

TEST(RecordingSync, AnHourKeepsItsSoundInPlaceThroughDriftJitterAStallAndAPause) {
    // One row per device clock, each with the same jitter, stall, stamp error and
    // pause.
    const Scenario rows[] = {
        {.name = "-300 ppm", .ppm = -300}, {.name = "0 ppm", .ppm = 0}, {.name = "+300 ppm", .ppm = 300}};
    for (const Scenario& s : rows) {
        const Outcome o = simulate(s);
        std::printf(
            "%-9s blocks %llu, track %.3f s, silent frames %llu, dropped %llu (all in the windows), worst |d| "
            "%.3f ms, worst sync %.3f ms\n",
            s.name, static_cast<unsigned long long>(o.blocks), o.track_seconds,
            static_cast<unsigned long long>(o.silence), static_cast<unsigned long long>(o.drops), o.worst_d_ms,
            o.worst_sync_ms);
        EXPECT_EQ(o.stray_silence, 0u) << s.name << ": " << o.first_fault << "; silence first at " << o.first_silence;
        EXPECT_EQ(o.stray_drops, 0u) << s.name << ": " << o.first_fault;
        EXPECT_EQ(o.misplaced, 0u) << s.name;
        EXPECT_LT(o.worst_d_ms, 5.0) << s.name;
        EXPECT_LT(o.worst_sync_ms, 5.0) << s.name;
        EXPECT_NEAR(o.track_seconds, double(s.length) / double(second), 0.1) << s.name;
    }
}

namespace {

struct Call {
    std::int64_t time;
    std::size_t samples;
    float value;  // every sample of the call has it

    friend bool operator==(const Call&, const Call&) = default;
};

void PrintTo(const Call& c, std::ostream* os) { *os << "{" << c.time << ", " << c.samples << ", " << c.value << "}"; }

class ListSink : public RecordingSink {
public:
    Status write_video(std::span<const std::uint8_t>, std::int64_t, std::int64_t) override { return {}; }
    Result<std::int64_t> write_audio(std::span<const float> samples, std::int64_t time) override {
        const bool uniform = std::all_of(samples.begin(), samples.end(), [&](float v) { return v == samples[0]; });
        calls.push_back({time, samples.size(), uniform ? samples[0] : -1.0f});
        return audio_block_duration(samples.size(), 2, rate);
    }
    Status finalize() override { return {}; }
    std::vector<Call> calls;
};

}  // namespace

TEST(RecordingSync, BlocksTimedFromZeroAndDeliveredSteadilyGiveTheSampleListOfPlainAppending) {
    // 10 ms stereo blocks, the first at the first frame's time, each handed over
    // 13 ms after its start; frames at 60 per second; 20 s.
    const std::int64_t origin = 7'000 * second;
    std::int64_t now = origin;
    RecordingState state(std::chrono::nanoseconds(0));
    SteadyFrames frames(now, origin);
    ListSink sink;
    std::size_t next_block = 0;
    const auto value = [](std::size_t k) { return float(k % 1'000 + 1) / 1'024.0f; };
    FrameLoopPorts ports{
        frames,
        sink,
        [&]() -> std::optional<TimedAudioBlock> {
            const std::int64_t time = origin + std::int64_t(next_block) * 10 * ms;
            if (now < time + 13 * ms) return std::nullopt;
            TimedAudioBlock block{std::vector<float>(2 * packet_frames, value(next_block)), time, next_block == 0};
            ++next_block;
            return block;
        },
        [&](std::chrono::milliseconds d) {
            now += d.count() * ms;
            if (now - origin >= 20 * second) state.stop = true;
        },
        [&] { return now; },
    };
    const FrameLoopSetup setup{RecordingGeometry{2, 2, 2, 2, 0, 0}, false, AudioFormat{rate, 2}};
    ASSERT_TRUE(run_frame_loop(setup, ports, state).has_value());

    // What appending each block at the sum of the durations before it gives, with
    // silence only at the stop, in 20 ms blocks up to 60 ms before it.
    std::vector<Call> appended;
    std::int64_t clock = 0;
    for (std::size_t k = 0; k < next_block; ++k) {
        appended.push_back({clock, 2 * packet_frames, value(k)});
        clock += 10 * ms;
    }
    const std::int64_t stop = now - origin;
    while (clock < stop - audio_lag_limit) {
        appended.push_back({clock, 2 * 960, 0.0f});
        clock += 20 * ms;
    }
    EXPECT_GT(next_block, 1'990u);
    EXPECT_EQ(sink.calls, appended);
}
