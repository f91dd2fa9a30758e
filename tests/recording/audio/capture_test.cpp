#include "recording/audio/capture.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace {

// One scripted answer of the device: a packet size, then (when it is not 0) the
// packet itself; either call may fail.
struct Step {
    Result<std::uint32_t> size;
    Result<AudioPacket> packet = AudioPacket{};
};

Error device_error() { return make_error("device failed"); }

// A capture stream that answers from a script (then: no packet waiting) and logs
// every call.
class FakeStream : public AudioCaptureStream {
public:
    FakeStream(PacketFormat format, std::deque<Step> script, std::shared_ptr<std::vector<std::string>> log)
        : format_(format), script_(std::move(script)), log_(std::move(log)) {}
    ~FakeStream() override { add("released"); }

    PacketFormat format() const override { return format_; }
    Result<std::uint32_t> next_packet_size() override {
        add("size");
        if (script_.empty()) return 0u;
        Result<std::uint32_t> size = script_.front().size;
        if (!size || *size == 0) script_.pop_front();
        return size;
    }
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
    PacketFormat format_;
    std::deque<Step> script_;
    std::shared_ptr<std::vector<std::string>> log_;
    std::mutex mutex_;
};

const std::vector<std::uint8_t> pcm{0x00, 0x40, 0x00, 0xC0, 0x00, 0x20, 0x00, 0x00};  // 0.5, -0.5, 0.25, 0
constexpr PacketFormat stereo16{.channels = 2, .block_align = 4, .bits_per_sample = 16};

Step packet(std::uint32_t frames, std::uint32_t flags = 0) {
    return Step{frames, AudioPacket{.data = pcm.data(), .frames = frames, .flags = flags}};
}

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
    };
    Case cases[] = {
        {"two packets", {packet(2), packet(1, packet_flag_silent)},
         {"size", "get", "release 2", "size", "get", "release 1", "size"}, 2},
        {"no packet", {Step{0u}}, {"size"}, 0},
        {"size fails", {Step{fail(device_error())}, packet(1)}, {"size"}, 0},
        {"buffer fails", {Step{1u, fail(device_error())}, packet(1)}, {"size", "get"}, 0},
    };
    for (Case& c : cases) {
        auto log = std::make_shared<Log>();
        auto [sender, receiver] = make_audio_channel();
        {
            FakeStream stream(stereo16, c.script, log);
            drain_packets(stream, sender);
            log->erase(std::remove(log->begin(), log->end(), "released"), log->end());
            EXPECT_EQ(*log, c.calls) << c.name;
        }
        EXPECT_EQ(received(receiver).size(), c.blocks) << c.name;
    }
}

TEST(AudioCapture, PacketsBecomeBlocksOfTheirFormat) {
    auto log = std::make_shared<Log>();
    auto [sender, receiver] = make_audio_channel();
    FakeStream stream(stereo16, {packet(2), packet(2, packet_flag_silent)}, log);
    drain_packets(stream, sender);
    const std::vector<AudioBlock> blocks = received(receiver);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], (AudioBlock{0.5f, -0.5f, 0.25f, 0.0f}));
    EXPECT_EQ(blocks[1], AudioBlock(4, 0.0f));
}

TEST(AudioCapture, AGoneReceiverEndsThePacketLoopAfterTheBufferIsReleased) {
    auto log = std::make_shared<Log>();
    auto [sender, receiver] = make_audio_channel();
    receiver.close();
    FakeStream stream(stereo16, {packet(2), packet(2)}, log);
    drain_packets(stream, sender);
    EXPECT_EQ(*log, (Log{"size", "get", "release 2"}));
}

TEST(AudioCapture, CaptureLoopSleepsTenMillisecondsAfterEachPassUntilAudioStop) {
    auto log = std::make_shared<Log>();
    auto [sender, receiver] = make_audio_channel();
    // The first pass fails, the second finds a packet, the third finds none.
    FakeStream stream(stereo16, {Step{fail(device_error())}, packet(1), Step{0u}}, log);
    std::atomic<bool> audio_stop{false};
    std::vector<std::chrono::milliseconds> sleeps;
    run_capture_loop(stream, sender, audio_stop, [&](std::chrono::milliseconds d) {
        sleeps.push_back(d);
        if (sleeps.size() == 3) audio_stop = true;
    });
    EXPECT_EQ(sleeps, (std::vector<std::chrono::milliseconds>(3, capture_poll_interval)));
    EXPECT_EQ(capture_poll_interval, std::chrono::milliseconds(10));
    EXPECT_EQ(*log, (Log{"size", "size", "get", "release 1", "size", "size"}));
    EXPECT_EQ(received(receiver).size(), 1u);

    // Set before the first pass: no call at all.
    auto quiet = std::make_shared<Log>();
    FakeStream stopped(stereo16, {packet(1)}, quiet);
    run_capture_loop(stopped, sender, audio_stop, [](std::chrono::milliseconds) { FAIL(); });
    EXPECT_TRUE(quiet->empty());
}

TEST(AudioCapture, WatcherLooksEveryThirtyMillisecondsAndSetsAudioStop) {
    RecordingState state(std::chrono::nanoseconds(0));
    std::atomic<bool> audio_stop{false};
    int sleeps = 0;
    watch_for_stop(state, audio_stop, [&](std::chrono::milliseconds d) {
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
    std::shared_ptr<std::atomic<int>> watcher_sleeps = std::make_shared<std::atomic<int>>(0);
    Sleeper sleeper() const {
        return [count = watcher_sleeps](std::chrono::milliseconds d) {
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
            return std::make_unique<FakeStream>(stereo16, std::deque<Step>{packet(2), packet(1)}, log);
        },
        .sleep = sleeps.sleeper(),
    };
    std::atomic<bool> done{false};
    std::thread thread([&, tx = std::move(sender)]() mutable {
        run_audio_capture(std::move(tx), state, AudioSource::Mic, services);
        done = true;
    });
    std::vector<AudioBlock> blocks;
    ASSERT_TRUE(eventually([&] {
        for (AudioBlock& b : received(receiver)) blocks.push_back(std::move(b));
        return blocks.size() == 2;
    }));
    EXPECT_FALSE(done.load());
    state->stop = true;
    thread.join();
    AudioBlock block;
    EXPECT_EQ(receiver.try_receive(block), ReceiveStatus::Closed);
    EXPECT_EQ(opened, std::vector<AudioSource>{AudioSource::Mic});
    ASSERT_GE(log->size(), 2u);
    EXPECT_EQ((Log(log->end() - 2, log->end())), (Log{"stop", "released"}));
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
        run_audio_capture(std::move(tx), state, AudioSource::System, services);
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
    EXPECT_FALSE(state->error().has_value());
}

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
    run_audio_capture(std::move(sender), state, AudioSource::System, services);
    EXPECT_FALSE(opened);
    AudioBlock block;
    EXPECT_EQ(receiver.try_receive(block), ReceiveStatus::Closed);
}
