/*
 * Tests audio capture from a scripted device through to the audio channel. drain_packets takes
 * every waiting packet, converts it through the resampler into the encode format and sends it.
 * run_capture_loop repeats that with a poll sleep until audio_stop, a lost device or a default
 * change, and watch_for_stop turns the recording's stop into audio_stop. run_audio_capture ties
 * these together on a thread and reopens a device after a loss. FakeStream writes each device call
 * into a shared log, and all sleeps go through an injected sleeper, so the tests compare call
 * order and count time instead of waiting it out.
 */
#include "recording/audio/capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "recording/audio/device_follow.h"
#include "recording/record/records.h"

namespace {

// One scripted answer of the device: a packet size, then (when it is not 0) the
// packet itself; either call may fail.
struct Step {
    // A failed or zero size uses up the step without any get. The packet is read only after a
    // positive size that succeeded.
    Result<std::uint32_t> size;
    Result<AudioPacket> packet = AudioPacket{};
};

Error device_error() { return make_error("device failed"); }
// Errors with this code end capture as DeviceLost. Errors from device_error only end the current
// pass.
Error invalidated() {
    return make_platform_error("device invalidated (0x88890004)", ErrorCodeKind::HResult, 0x88890004);
}

// A capture stream that answers from a script (then: no packet waiting) and logs
// every call.
class FakeStream : public AudioCaptureStream {
public:
    FakeStream(DeviceMixFormat format, std::deque<Step> script, std::shared_ptr<std::vector<std::string>> log)
        : format_(format), script_(std::move(script)), log_(std::move(log)) {}
    // Logs "released" when the stream object is destroyed, so tests can see it is let go after
    // "stop".
    ~FakeStream() override { add("released"); }

    DeviceMixFormat format() const override { return format_; }
    // When the script runs out it answers 0, meaning no packet waiting, for good. A positive size
    // leaves its step in place for get_buffer to take.
    Result<std::uint32_t> next_packet_size() override {
        add("size");
        if (script_.empty()) return 0u;
        Result<std::uint32_t> size = script_.front().size;
        if (!size || *size == 0) script_.pop_front();
        return size;
    }
    // Takes the step whose positive size was just reported.
    Result<AudioPacket> get_buffer() override {
        add("get");
        Result<AudioPacket> packet = script_.front().packet;
        script_.pop_front();
        return packet;
    }
    void release_buffer(std::uint32_t frames) override { add("release " + std::to_string(frames)); }
    void stop() override { add("stop"); }

private:
    void add(std::string entry) {
        std::lock_guard lock(mutex_);
        log_->push_back(std::move(entry));
    }
    DeviceMixFormat format_;
    std::deque<Step> script_;
    std::shared_ptr<std::vector<std::string>> log_;
    std::mutex mutex_;
};

// Two little-endian Int16 stereo frames. 0x4000 is 16384, which is 0.5 of 32768, 0xC000 is -16384
// and 0x2000 is 0.25.
const std::vector<std::uint8_t> pcm{0x00, 0x40, 0x00, 0xC0, 0x00, 0x20, 0x00, 0x00};  // 0.5, -0.5, 0.25, 0
// block_align 4 is two channels of two bytes each.
constexpr DeviceMixFormat stereo16{
    .rate = 48'000, .channels = 2, .channel_mask = 0x3, .sample = SampleType::Int16, .block_align = 4};
// The encode format of the tests: at the device's rate, so a block comes out
// frame for frame, one frame later (the resampler holds the last one back).
constexpr AudioFormat encode{48'000, 2};

Resampler encoder(const DeviceMixFormat& device = stereo16) { return make_resampler(device, encode); }

// Every scripted packet points at the same pcm bytes, so frames can be 1 or 2 at most.
Step packet(std::uint32_t frames, std::uint32_t flags = 0) {
    return Step{frames, AudioPacket{.data = pcm.data(), .frames = frames, .flags = flags}};
}

// Drains what the channel holds right now, without waiting. It stops at the first Empty or Closed.
std::vector<AudioBlock> received(AudioReceiver& receiver) {
    std::vector<AudioBlock> blocks;
    AudioBlock block;
    while (receiver.try_receive(block) == ReceiveStatus::Received) blocks.push_back(block);
    return blocks;
}

using Log = std::vector<std::string>;

}  // namespace

TEST(AudioCapture, PacketLoopSendsEveryWaitingPacketAndStopsAtTheFirstGap) {
    struct Case {
        const char* name;
        std::deque<Step> script;
        Log calls;
        std::size_t blocks;
        CaptureEnd end;
    };
    // A failed size or get ends the pass as Done and leaves the later steps unread. The
    // invalidated error ends it as DeviceLost. Packets sent before that still arrive, and a silent
    // packet still yields a block.
    Case cases[] = {
        {"two packets",
         {packet(2), packet(1, packet_flag_silent)},
         {"size", "get", "release 2", "size", "get", "release 1", "size"},
         2,
         CaptureEnd::Done},
        {"no packet", {Step{0u}}, {"size"}, 0, CaptureEnd::Done},
        {"size fails", {Step{fail(device_error())}, packet(1)}, {"size"}, 0, CaptureEnd::Done},
        {"buffer fails", {Step{1u, fail(device_error())}, packet(1)}, {"size", "get"}, 0, CaptureEnd::Done},
        {"size finds the device invalidated",
         {packet(2), Step{fail(invalidated())}},
         {"size", "get", "release 2", "size"},
         1,
         CaptureEnd::DeviceLost},
        {"buffer finds the device invalidated",
         {Step{1u, fail(invalidated())}},
         {"size", "get"},
         0,
         CaptureEnd::DeviceLost},
    };
    for (Case& c : cases) {
        auto log = std::make_shared<Log>();
        auto [sender, receiver] = make_audio_channel();
        {
            FakeStream stream(stereo16, c.script, log);
            Resampler resampler = encoder();
            EXPECT_EQ(drain_packets(stream, resampler, sender), c.end) << c.name;
            log->erase(std::remove(log->begin(), log->end(), "released"), log->end());
            EXPECT_EQ(*log, c.calls) << c.name;
        }
        // Counted after the stream is gone, since the channel keeps whatever was sent.
        EXPECT_EQ(received(receiver).size(), c.blocks) << c.name;
    }
}

TEST(AudioCapture, PacketsLeaveInTheEncodeFormat) {
    auto log = std::make_shared<Log>();
    auto [sender, receiver] = make_audio_channel();
    FakeStream stream(stereo16, {packet(2), packet(2, packet_flag_silent)}, log);
    Resampler resampler = encoder();
    drain_packets(stream, resampler, sender);
    const std::vector<AudioBlock> blocks = received(receiver);
    ASSERT_EQ(blocks.size(), 2u);
    // The first packet gives only its first frame, because the second is held back. The silent
    // packet comes out as zeros: block 1 is the held frame (0.25, 0) followed by one silent frame.
    EXPECT_EQ(blocks[0], (AudioBlock{0.5f, -0.5f}));
    EXPECT_EQ(blocks[1], (AudioBlock{0.25f, 0.0f, 0.0f, 0.0f}));

    // A packet that gives no output frame yet is not sent.
    auto quiet = std::make_shared<Log>();
    FakeStream single(stereo16, {packet(1)}, quiet);
    Resampler fresh = encoder();
    drain_packets(single, fresh, sender);
    // One frame only fills the resampler's held slot, so nothing reaches the channel.
    EXPECT_TRUE(received(receiver).empty());
}

TEST(AudioCapture, AGoneReceiverEndsThePacketLoopAfterTheBufferIsReleased) {
    auto log = std::make_shared<Log>();
    auto [sender, receiver] = make_audio_channel();
    receiver.close();
    FakeStream stream(stereo16, {packet(2), packet(2)}, log);
    Resampler resampler = encoder();
    drain_packets(stream, resampler, sender);
    // The send into a closed channel fails, yet the buffer is still released first. The loop then
    // ends without asking for another size.
    EXPECT_EQ(*log, (Log{"size", "get", "release 2"}));
}

TEST(AudioCapture, CaptureLoopSleepsTenMillisecondsAfterEachPassUntilAudioStop) {
    auto log = std::make_shared<Log>();
    auto [sender, receiver] = make_audio_channel();
    // The first pass fails, the second finds a packet, the third finds none.
    FakeStream stream(stereo16, {Step{fail(device_error())}, packet(2), Step{0u}}, log);
    Resampler resampler = encoder();
    std::atomic<bool> audio_stop{false};
    std::vector<std::chrono::milliseconds> sleeps;
    NoDefaultDeviceNotices none;
    EXPECT_EQ(run_capture_loop(
                  stream, resampler, sender, audio_stop,
                  [&](std::chrono::milliseconds d) {
                      sleeps.push_back(d);
                      // Setting the stop during the third sleep shows that audio_stop is checked
                      // between passes: no fourth pass runs.
                      if (sleeps.size() == 3) audio_stop = true;
                  },
                  none),
              CaptureEnd::Done);
    EXPECT_EQ(sleeps, (std::vector<std::chrono::milliseconds>(3, capture_poll_interval)));
    EXPECT_EQ(capture_poll_interval, std::chrono::milliseconds(10));
    // Pass one is the failed size. Pass two reads the packet and then the zero step. Pass three
    // finds the script empty and gets 0.
    EXPECT_EQ(*log, (Log{"size", "size", "get", "release 2", "size", "size"}));
    EXPECT_EQ(received(receiver).size(), 1u);

    // Set before the first pass: no call at all.
    auto quiet = std::make_shared<Log>();
    FakeStream stopped(stereo16, {packet(1)}, quiet);
    // audio_stop is still true from the run above, so the loop returns before any device call or
    // sleep.
    run_capture_loop(
        stopped, resampler, sender, audio_stop, [](std::chrono::milliseconds) { FAIL(); }, none);
    EXPECT_TRUE(quiet->empty());

    // An invalidated device ends the loop, but only after the pass's sleep.
    audio_stop = false;
    auto lost = std::make_shared<Log>();
    FakeStream invalid(stereo16, {Step{fail(invalidated())}, packet(2)}, lost);
    int naps = 0;
    // The first pass meets the invalidated device, sleeps once and returns DeviceLost. The packet
    // after it is never read.
    EXPECT_EQ(run_capture_loop(
                  invalid, resampler, sender, audio_stop, [&](std::chrono::milliseconds) { ++naps; }, none),
              CaptureEnd::DeviceLost);
    EXPECT_EQ(naps, 1);
    EXPECT_EQ(*lost, (Log{"size"}));

    // A notice of another default ends the loop after the pass that follows it,
    // and is taken.
    struct OneNotice final : DefaultDeviceNotices {
        bool notice = false;
        // Reports a pending notice once and clears it.
        bool take_change() override { return std::exchange(notice, false); }
        void set_open_device(std::wstring) override {}
    } notices;
    auto moved = std::make_shared<Log>();
    FakeStream working(stereo16, {packet(2), packet(2), packet(2)}, moved);
    naps = 0;
    // The notice raised during the second sleep ends the loop before any third sleep, and
    // take_change has cleared it.
    EXPECT_EQ(run_capture_loop(
                  working, resampler, sender, audio_stop,
                  [&](std::chrono::milliseconds) {
                      if (++naps == 2) notices.notice = true;
                  },
                  notices),
              CaptureEnd::DefaultChanged);
    EXPECT_EQ(naps, 2);
    EXPECT_FALSE(notices.notice);
}

TEST(AudioCapture, WatcherLooksEveryThirtyMillisecondsAndSetsAudioStop) {
    RecordingState state(std::chrono::nanoseconds(0));
    std::atomic<bool> audio_stop{false};
    int sleeps = 0;
    // Each look at the stop flag is 30 ms apart, and audio_stop stays false until the stop is
    // seen. The fourth sleep sets stop, so exactly four sleeps run.
    watch_for_stop(state.stop, audio_stop, [&](std::chrono::milliseconds d) {
        EXPECT_EQ(d, std::chrono::milliseconds(30));
        EXPECT_FALSE(audio_stop.load());
        if (++sleeps == 4) state.stop = true;
    });
    EXPECT_EQ(sleeps, 4);
    EXPECT_TRUE(audio_stop.load());
}

namespace {

// Short real sleeps shared by the capture loop and the watcher; counts the
// watcher's.
struct SharedSleeper {
    // Held by shared_ptr so that copies of the sleeper running on other threads all count into one
    // counter.
    std::shared_ptr<std::atomic<int>> watcher_sleeps = std::make_shared<std::atomic<int>>(0);
    Sleeper sleeper() const {
        return [count = watcher_sleeps](std::chrono::milliseconds d) {
            // Only sleeps of stop_watch_interval belong to the watcher. Every sleep lasts 1 ms, so
            // the threads move quickly.
            if (d == stop_watch_interval) ++*count;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }
};

template <class Predicate>
bool eventually(Predicate&& done) {
    for (int i = 0; i < 5000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace

TEST(AudioCapture, ThreadSendsUntilStopThenStopsReleasesClosesAndJoinsTheWatcher) {
    auto state = std::make_shared<RecordingState>(std::chrono::nanoseconds(0));
    auto log = std::make_shared<Log>();
    auto [sender, receiver] = make_audio_channel();
    SharedSleeper sleeps;
    std::vector<AudioSource> opened;
    AudioCaptureServices services{
        .open = [&](AudioSource source) -> Result<std::unique_ptr<AudioCaptureStream>> {
            opened.push_back(source);
            // packet(2) yields one block and packet(1) releases the held frame as a second, so two
            // blocks are expected.
            return std::make_unique<FakeStream>(stereo16, std::deque<Step>{packet(2), packet(1)}, log);
        },
        .sleep = sleeps.sleeper(),
    };
    std::atomic<bool> done{false};
    // The sender moves into the thread, which leaves the test only the receiver, so a Closed
    // channel after the join comes from the capture side.
    std::thread thread([&, tx = std::move(sender)]() mutable {
        run_audio_capture(std::move(tx), stop_flag(state), AudioSource::Mic, encode, services);
        done = true;
    });
    std::vector<AudioBlock> blocks;
    ASSERT_TRUE(eventually([&] {
        for (AudioBlock& b : received(receiver)) blocks.push_back(std::move(b));
        return blocks.size() == 2;
    }));
    // Two blocks arrived and the script is used up, but the thread keeps running until stop.
    EXPECT_FALSE(done.load());
    state->stop = true;
    thread.join();
    AudioBlock block;
    EXPECT_EQ(receiver.try_receive(block), ReceiveStatus::Closed);
    EXPECT_EQ(opened, std::vector<AudioSource>{AudioSource::Mic});
    ASSERT_GE(log->size(), 2u);
    // The last two calls show the stream was stopped and then destroyed once stop was set.
    EXPECT_EQ((Log(log->end() - 2, log->end())), (Log{"stop", "released"}));
    // The watcher no longer holds the state after the join.
    EXPECT_EQ(state.use_count(), 1);  // the watcher let go of the state
}

TEST(AudioCapture, AFailedStartSendsNothingClosesTheChannelAndStillWaitsForStop) {
    auto state = std::make_shared<RecordingState>(std::chrono::nanoseconds(0));
    auto [sender, receiver] = make_audio_channel();
    SharedSleeper sleeps;
    AudioCaptureServices services{
        .open = [](AudioSource) -> Result<std::unique_ptr<AudioCaptureStream>> {
            return fail(make_error("audio init", device_error()));
        },
        .sleep = sleeps.sleeper(),
    };
    std::atomic<bool> done{false};
    std::thread thread([&, tx = std::move(sender)]() mutable {
        run_audio_capture(std::move(tx), stop_flag(state), AudioSource::System, encode, services);
        done = true;
    });
    AudioBlock block;
    ASSERT_TRUE(eventually([&] { return receiver.try_receive(block) == ReceiveStatus::Closed; }));
    // The watcher keeps looking, and the thread waits for it.
    const int seen = sleeps.watcher_sleeps->load();
    ASSERT_TRUE(eventually([&] { return sleeps.watcher_sleeps->load() >= seen + 3; }));
    EXPECT_FALSE(done.load());
    state->stop = true;
    thread.join();
    EXPECT_TRUE(done.load());
    // A failed open is not recorded as an error on the recording state.
    EXPECT_FALSE(state->error().has_value());
}

// The start service returns no thread, so the watcher cannot run. run_audio_capture then returns
// on the calling thread without opening a device, and the channel is closed.
TEST(AudioCapture, AWatcherThatCannotStartEndsTheThreadBeforeAnyCapture) {
    auto state = std::make_shared<RecordingState>(std::chrono::nanoseconds(0));
    auto [sender, receiver] = make_audio_channel();
    bool opened = false;
    AudioCaptureServices services{
        .open = [&](AudioSource) -> Result<std::unique_ptr<AudioCaptureStream>> {
            opened = true;
            return fail(device_error());
        },
        .sleep = [](std::chrono::milliseconds) {},
        .start = [](std::function<void()>) -> std::optional<std::thread> { return std::nullopt; },
    };
    run_audio_capture(std::move(sender), stop_flag(state), AudioSource::System, encode, services);
    EXPECT_FALSE(opened);
    AudioBlock block;
    EXPECT_EQ(receiver.try_receive(block), ReceiveStatus::Closed);
}

namespace {

// 96 kHz 5.1 float frames with 0.5 in the centre and 0.25 in the LFE.
std::vector<std::uint8_t> surround_frames(std::size_t frames) {
    // Six floats per frame: slots 2 and 3 get 0.5 and 0.25 and the rest stay 0. The floats are
    // then copied out as 24 bytes per frame.
    std::vector<float> samples(frames * 6, 0.0f);
    for (std::size_t f = 0; f < frames; ++f) {
        samples[f * 6 + 2] = 0.5f;
        samples[f * 6 + 3] = 0.25f;
    }
    std::vector<std::uint8_t> bytes(samples.size() * 4);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// block_align 24 is six channels of four-byte floats.
constexpr DeviceMixFormat surround96{
    .rate = 96'000, .channels = 6, .channel_mask = 0x3F, .sample = SampleType::Float32, .block_align = 24};

// Runs run_audio_capture on a thread over scripted devices, one per open (then
// opens fail), logging opens, the capture loop's sleeps and the lines reported.
class SwitchRun {
public:
    // Every member the lambdas use through this is set up before the thread starts, which is the
    // last step.
    explicit SwitchRun(std::vector<std::pair<DeviceMixFormat, std::deque<Step>>> devices)
        : devices_(std::move(devices)) {
        auto [sender, receiver] = make_audio_channel();
        receiver_ = std::move(receiver);
        services_ = AudioCaptureServices{
            .open = [this](AudioSource) -> Result<std::unique_ptr<AudioCaptureStream>> {
                log_->push_back("open");
                // Once every scripted device has been opened, later opens fail with a platform
                // error.
                if (opens_ == devices_.size())
                    return fail(make_platform_error("not found", ErrorCodeKind::HResult, 0x80070490));
                // Each open copies its script into a new FakeStream, and all of them log into the
                // same log_.
                auto& [format, script] = devices_[opens_++];
                return std::make_unique<FakeStream>(format, script, log_);
            },
            .sleep =
                [log = log_, watches = watches_](std::chrono::milliseconds d) {
                    // Back-to-back poll sleeps fold into one "sleep" entry, so the log does not
                    // depend on how many polls run before stop. Reopen waits are logged as "wait",
                    // and watcher sleeps are only counted.
                    if (d == capture_poll_interval && (log->empty() || log->back() != "sleep")) log->push_back("sleep");
                    if (d == reopen_retry_interval) log->push_back("wait");
                    if (d == stop_watch_interval) ++*watches;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                },
            .report =
                [this](std::string_view line) {
                    lines_.emplace_back(line);
                    ++reports_;
                },
        };
        thread_ = std::thread([this, tx = std::move(sender)]() mutable {
            run_audio_capture(std::move(tx), stop_flag(state_), AudioSource::System, AudioFormat{48'000, 2}, services_);
        });
    }
    // Stopping here means a failed ASSERT never destroys a joinable std::thread, which would call
    // std::terminate.
    ~SwitchRun() { stop(); }

    void stop() {
        state_->stop = true;
        // The joinable check makes a second stop, such as the destructor's, harmless.
        if (thread_.joinable()) thread_.join();
    }
    std::vector<AudioBlock> blocks_until(std::size_t count) {
        std::vector<AudioBlock> blocks;
        eventually([&] {
            for (AudioBlock& b : received(receiver_)) blocks.push_back(std::move(b));
            return blocks.size() >= count;
        });
        return blocks;
    }
    AudioReceiver& receiver() { return receiver_; }
    int watches() const { return watches_->load(); }
    int reports() const { return reports_.load(); }
    // Read only after stop().
    const Log& log() const { return *log_; }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::pair<DeviceMixFormat, std::deque<Step>>> devices_;
    std::size_t opens_ = 0;
    std::shared_ptr<Log> log_ = std::make_shared<Log>();
    std::shared_ptr<std::atomic<int>> watches_ = std::make_shared<std::atomic<int>>(0);
    std::vector<std::string> lines_;
    std::atomic<int> reports_{0};
    std::shared_ptr<RecordingState> state_ = std::make_shared<RecordingState>(std::chrono::nanoseconds(0));
    AudioReceiver receiver_;
    AudioCaptureServices services_;
    std::thread thread_;
};

}  // namespace

TEST(AudioCapture, AnInvalidatedDeviceGivesWayToTheNewDefaultInItsOwnFormat) {
    const std::vector<std::uint8_t> surround = surround_frames(3);
    const Step surround_packet{3u, AudioPacket{.data = surround.data(), .frames = 3, .flags = 0}};
    SwitchRun run({{stereo16, {packet(2), packet(2), Step{fail(invalidated())}}},
                   {surround96, {surround_packet, surround_packet}}});
    const std::vector<AudioBlock> blocks = run.blocks_until(4);
    run.stop();
    ASSERT_EQ(blocks.size(), 4u);
    // The first device's packets, frame for frame one behind.
    EXPECT_EQ(blocks[0], (AudioBlock{0.5f, -0.5f}));
    EXPECT_EQ(blocks[1], (AudioBlock{0.25f, 0.0f, 0.5f, -0.5f}));
    // The second device from its own first frame, at half its rate, the centre on
    // both sides and the LFE left out; the first device's held-back frame is gone.
    const float centre = 0.5f * 0.7071f;
    EXPECT_EQ(blocks[2], (AudioBlock{centre, centre}));
    EXPECT_EQ(blocks[3], (AudioBlock{centre, centre, centre, centre}));

    // The lost device is stopped and released after a poll's sleep, before the
    // next one is opened; nothing is reported.
    const Log& log = run.log();
    // The search starts past the first entry, which is the first open, so it finds the reopen.
    const auto second = std::find(log.begin() + 1, log.end(), "open");
    ASSERT_NE(second, log.end());
    // The invalidated size ends the pass and the poll sleep runs. Only after that is the lost
    // stream stopped and destroyed, before the next open.
    EXPECT_EQ((Log(log.begin(), second + 1)), (Log{"open", "size", "get", "release 2", "size", "get", "release 2",
                                                   "size", "sleep", "stop", "released", "open"}));
    EXPECT_EQ(std::count(log.begin(), log.end(), "open"), 2);
    EXPECT_TRUE(run.lines().empty());
}

TEST(AudioCapture, WhenNoEndpointOpensForTwoSecondsAfterALossItSaysSoOnceAndWaitsForStop) {
    // packet(2) gives one block, and then a get finds the device invalidated. Every reopen fails
    // because only one device is scripted.
    SwitchRun run({{stereo16, {packet(2), Step{1u, fail(invalidated())}}}});
    ASSERT_TRUE(eventually([&] { return run.reports() == 1; }));
    // The channel stays open: a default the system names later would bring sound.
    const int seen = run.watches();
    ASSERT_TRUE(eventually([&] { return run.watches() >= seen + 3; }));
    AudioBlock block;
    // Only the first device's one block waits in the channel.
    EXPECT_EQ(run.receiver().try_receive(block), ReceiveStatus::Received);
    EXPECT_EQ(run.receiver().try_receive(block), ReceiveStatus::Empty);
    run.stop();
    EXPECT_EQ(run.receiver().try_receive(block), ReceiveStatus::Closed);
    // An attempt at once, then one every 100 ms for 2 s; then 10 ms polls.
    Log expected{"open", "size", "get", "release 2", "size", "get", "sleep", "stop", "released", "open"};
    // Twenty retries, each a wait and then an open, follow the immediate attempt.
    for (int n = 0; n < 20; ++n) expected.insert(expected.end(), {"wait", "open"});
    expected.push_back("sleep");
    EXPECT_EQ(run.log(), expected);
    EXPECT_EQ(run.lines(), std::vector<std::string>{std::string(device_lost_line)});
    EXPECT_EQ(device_lost_line, "audio: device lost, recording the rest without sound");
}
