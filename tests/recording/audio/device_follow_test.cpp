// Following the default device, driven step by step on one thread: scripted
// opens, captures and notices, and a sleeper that lets the system act at a given
// sleep.
#include "recording/audio/device_follow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Log = std::vector<std::string>;

std::string narrow(const std::wstring& id) { return std::string(id.begin(), id.end()); }

// A stream of one device; its capture answers what the world scripts for it.
class NamedStream : public AudioCaptureStream {
public:
    NamedStream(std::wstring id, Log& log) : id_(std::move(id)), log_(log) {}
    ~NamedStream() override { log_.push_back("release " + narrow(id_)); }
    DeviceMixFormat format() const override { return DeviceMixFormat{.rate = 48'000, .channels = 2}; }
    Result<std::uint32_t> next_packet_size() override { return 0u; }
    Result<AudioPacket> get_buffer() override { return AudioPacket{}; }
    void release_buffer(std::uint32_t) override {}
    void stop() override { log_.push_back("stop " + narrow(id_)); }
    std::wstring device_id() const override { return id_; }

private:
    std::wstring id_;
    Log& log_;
};

// The system as the capture thread sees it: the default device at each open (an
// empty name: none), the end of each device's capture, notices, and events at
// given sleeps.
class World : public DefaultDeviceNotices {
public:
    // Each open takes the next name; once they are used up, the last one stays.
    std::deque<std::wstring> defaults;
    // How each capture of a device ends, in turn; Done once used up.
    std::map<std::wstring, std::deque<CaptureEnd>> ends;
    // Run at the sleep of that number (counted from 1), before it is logged.
    std::map<int, std::function<void()>> at_sleep;
    std::atomic<bool> audio_stop{false};
    bool notice = false;
    // The time the sleeps have let pass.
    std::chrono::milliseconds slept{0};
    Log log;
    Log lines;

    bool take_change() override { return std::exchange(notice, false); }
    void set_open_device(std::wstring id) override {
        log.push_back("open device " + (id.empty() ? "none" : narrow(id)));
    }

    OpenCaptureStream open = [this](AudioSource source) -> Result<std::unique_ptr<AudioCaptureStream>> {
        EXPECT_EQ(source, AudioSource::System);
        const std::wstring name = defaults.size() > 1 ? pop(defaults) : defaults.front();
        log.push_back("open " + (name.empty() ? "fails" : narrow(name)));
        if (name.empty()) return fail(make_platform_error("not found", ErrorCodeKind::HResult, 0x80070490));
        return std::make_unique<NamedStream>(name, log);
    };
    CaptureStream capture = [this](AudioCaptureStream& stream) {
        log.push_back("capture " + narrow(stream.device_id()));
        std::deque<CaptureEnd>& script = ends[stream.device_id()];
        return script.empty() ? CaptureEnd::Done : pop(script);
    };
    Sleeper sleep = [this](std::chrono::milliseconds d) {
        ++sleeps;
        slept += d;
        if (auto event = at_sleep.find(sleeps); event != at_sleep.end()) event->second();
        // Repeated sleeps of one length are logged once, with their count.
        const std::string entry = "sleep " + std::to_string(d.count());
        if (!log.empty() && log.back().starts_with(entry + " x")) {
            log.back() = entry + " x" + std::to_string(std::stoi(log.back().substr(entry.size() + 2)) + 1);
        } else {
            log.push_back(entry + " x1");
        }
        ASSERT_LT(sleeps, 10'000) << "never ends";
    };
    std::function<void(std::string_view)> report = [this](std::string_view line) { lines.emplace_back(line); };

    DeviceFollowing following() {
        return DeviceFollowing{.source = AudioSource::System,
                               .open = open,
                               .capture = capture,
                               .notices = *this,
                               .audio_stop = audio_stop,
                               .sleep = sleep,
                               .report = report};
    }
    // Opens the first default and follows it, as the capture thread does.
    void run() {
        Result<std::unique_ptr<AudioCaptureStream>> first = open(AudioSource::System);
        ASSERT_TRUE(first.has_value());
        follow_default_device(std::move(*first), following());
    }

private:
    template <class T>
    static T pop(std::deque<T>& q) {
        T front = std::move(q.front());
        q.pop_front();
        return front;
    }
    int sleeps = 0;
};

const Log stopped(const std::string& id) { return {"stop " + id, "release " + id, "open device none"}; }

Log joined(std::initializer_list<Log> parts) {
    Log out;
    for (const Log& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

}  // namespace

TEST(DeviceFollow, ANewDefaultWithTheOldDeviceStillWorkingTakesTheCaptureOver) {
    World world;
    world.defaults = {L"speakers", L"headphones"};
    world.ends[L"speakers"] = {CaptureEnd::DefaultChanged};
    world.run();
    EXPECT_EQ(world.log, joined({{"open speakers", "open device speakers", "capture speakers"},
                                 stopped("speakers"),
                                 {"open headphones", "open device headphones", "capture headphones"},
                                 stopped("headphones")}));
    EXPECT_TRUE(world.lines.empty());
}

TEST(DeviceFollow, AReopenThatFailsTwiceThenSucceedsGoesOnWithoutALine) {
    for (CaptureEnd end : {CaptureEnd::DeviceLost, CaptureEnd::DefaultChanged}) {
        World world;
        world.defaults = {L"speakers", L"", L"", L"headphones"};
        world.ends[L"speakers"] = {end};
        world.run();
        EXPECT_EQ(world.log, joined({{"open speakers", "open device speakers", "capture speakers"},
                                     stopped("speakers"),
                                     {"open fails", "sleep 100 x1", "open fails", "sleep 100 x1", "open headphones",
                                      "open device headphones", "capture headphones"},
                                     stopped("headphones")}));
        EXPECT_TRUE(world.lines.empty());
    }
}

TEST(DeviceFollow, NoDeviceForTwoSecondsGivesOneLineAndTheNextDefaultBringsTheSoundBack) {
    World world;
    world.defaults = {L"speakers", L""};
    world.ends[L"speakers"] = {CaptureEnd::DeviceLost};
    // 20 retries of 100 ms, then 10 ms waits: at the fifth the system names a
    // default that still fails to open (no second line), and at the tenth wait
    // after that one that opens.
    world.at_sleep[25] = [&] { world.notice = true; };
    world.at_sleep[55] = [&] {
        world.notice = true;
        world.defaults = {L"headset"};
    };
    world.run();
    Log retry{"open fails"};
    for (int n = 0; n < 20; ++n) retry.insert(retry.end(), {"sleep 100 x1", "open fails"});
    EXPECT_EQ(world.log, joined({{"open speakers", "open device speakers", "capture speakers"},
                                 stopped("speakers"),
                                 retry,
                                 {"sleep 10 x5"},
                                 retry,
                                 {"sleep 10 x10", "open headset", "open device headset", "capture headset"},
                                 stopped("headset")}));
    EXPECT_EQ(world.lines, Log{std::string(device_lost_line)});
    EXPECT_EQ(reopen_retry_interval, std::chrono::milliseconds(100));
    EXPECT_EQ(reopen_retry_span, std::chrono::seconds(2));
}

TEST(DeviceFollow, EveryLossIsReportedOnce) {
    World world;
    // The speakers, no device for all 21 attempts, a headset, then none again.
    world.defaults = {L"speakers"};
    world.defaults.insert(world.defaults.end(), 21, L"");
    world.defaults.insert(world.defaults.end(), {L"headset", L""});
    world.ends[L"speakers"] = {CaptureEnd::DeviceLost};
    world.ends[L"headset"] = {CaptureEnd::DeviceLost};
    world.at_sleep[21] = [&] { world.notice = true; };
    world.at_sleep[45] = [&] { world.audio_stop = true; };
    world.run();
    EXPECT_EQ(world.lines, (Log(2, std::string(device_lost_line))));
}

TEST(DeviceFollow, AudioStopEndsARetryOrAWaitWithoutALine) {
    struct Case {
        const char* name;
        int stop_at_sleep;
        std::size_t opens;
        std::size_t lines;
    };
    for (const Case c : {Case{"while retrying", 3, 4, 0}, Case{"while waiting", 30, 22, 1}}) {
        World world;
        world.defaults = {L"speakers", L""};
        world.ends[L"speakers"] = {CaptureEnd::DeviceLost};
        world.at_sleep[c.stop_at_sleep] = [&] { world.audio_stop = true; };
        world.run();
        const auto opens = std::count_if(world.log.begin(), world.log.end(), [](const std::string& entry) {
            return entry.starts_with("open ") && !entry.starts_with("open device");
        });
        EXPECT_EQ(std::size_t(opens), c.opens) << c.name;
        EXPECT_EQ(world.lines.size(), c.lines) << c.name;
        EXPECT_EQ(world.log.back(), c.lines == 0 ? "sleep 100 x1" : "sleep 10 x10") << c.name;
    }
}

TEST(DeviceFollow, EachReopenAttemptTakesTheNoticesThatCameBeforeIt) {
    // A notice that arrives while the retry waits is answered by the next attempt,
    // so the device that attempt opens is not opened a second time for it.
    World world;
    world.defaults = {L"speakers", L"", L"headphones"};
    world.ends[L"speakers"] = {CaptureEnd::DeviceLost};
    world.at_sleep[1] = [&] { world.notice = true; };
    world.run();
    EXPECT_EQ(std::count(world.log.begin(), world.log.end(), "open headphones"), 1);
    EXPECT_FALSE(world.notice);
}

TEST(DeviceFollow, ADeviceHeldByAnotherProgramIsTriedEverySecondUntilItIsFreeAgain) {
    // A program takes the speakers in exclusive mode for 3 s: the stream is
    // invalidated, reopening is refused, and when it lets go the default is still
    // the speakers, so no notice comes.
    using namespace std::chrono_literals;
    constexpr std::uint32_t device_in_use = 0x8889000A;  // AUDCLNT_E_DEVICE_IN_USE
    World world;
    world.ends[L"speakers"] = {CaptureEnd::DeviceLost};
    std::vector<std::chrono::milliseconds> refused_at;
    bool opened_once = false;
    world.open = [&](AudioSource) -> Result<std::unique_ptr<AudioCaptureStream>> {
        if (opened_once && world.slept <= 3s) {
            refused_at.push_back(world.slept);
            world.log.push_back("open in use");
            return fail(make_platform_error("in use", ErrorCodeKind::HResult, device_in_use));
        }
        opened_once = true;
        world.log.push_back("open speakers");
        return std::make_unique<NamedStream>(L"speakers", world.log);
    };
    world.run();

    Log retry{"open in use"};
    for (int n = 0; n < 20; ++n) retry.insert(retry.end(), {"sleep 100 x1", "open in use"});
    EXPECT_EQ(world.log, joined({{"open speakers", "open device speakers", "capture speakers"},
                                 stopped("speakers"),
                                 retry,
                                 {"sleep 10 x100", "open in use", "sleep 10 x100", "open speakers",
                                  "open device speakers", "capture speakers"},
                                 stopped("speakers")}));
    // One line for the loss, none for the attempts after it.
    EXPECT_EQ(world.lines, Log{std::string(device_lost_line)});
    ASSERT_EQ(refused_at.size(), 22u);
    EXPECT_EQ(refused_at[20], 2s);
    EXPECT_EQ(refused_at[21], 3s);
    EXPECT_EQ(world.slept, 4s);
    EXPECT_EQ(lost_device_retry_interval, 1s);
}
