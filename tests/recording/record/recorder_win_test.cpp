// The recorder thread under Wine: with the real services it stops where Wine lacks
// the capture interop; with the capture service faked it reaches Wine's sink
// writer, which refuses; with the sink writer faked too, it records through the
// real session, frame and writer code.
#include "recording/record/recorder_win.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "core/base/file_win.h"
#include "core/base/winapi.h"
#include "support/fake_capture_win.h"
#include "support/fake_sink_writer_win.h"

namespace {

using namespace fake_mf;
using namespace std::chrono_literals;

std::u16string test_mp4(const char16_t* name) {
    std::u16string path = temp_folder() + name;
    DeleteFileW(reinterpret_cast<const wchar_t*>(path.c_str()));
    return path;
}

bool file_exists(const std::u16string& path) {
    return GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.c_str())) != INVALID_FILE_ATTRIBUTES;
}

RecorderJob job_for(const std::u16string& path, bool record_gif = false) {
    RecorderJob job;
    job.target.kind = CaptureTarget::window_kind;
    job.target.handle = reinterpret_cast<std::uintptr_t>(GetDesktopWindow());
    job.mp4_path = path;
    job.state = std::make_shared<RecordingState>(std::chrono::nanoseconds(0));
    job.record_gif = record_gif;
    job.audio_source = AudioSource::Off;
    return job;
}

FakeSinkWriter* sink_writer = nullptr;

HRESULT WINAPI fake_create_sink_writer(LPCWSTR, IMFByteStream*, IMFAttributes*, IMFSinkWriter** out) {
    sink_writer->AddRef();
    *out = sink_writer;
    return S_OK;
}

// The recorder between the faked capture service and a faked sink writer, with the
// real session, frame and writer code in between.
struct FakedRecorder {
    FakeCaptureWorld world;
    CaptureHooks capture = world.hooks();
    FakeSinkWriter writer;
    std::optional<MediaFoundationApi> api;
    RecorderHooks hooks = real_recorder_hooks();

    FakedRecorder() {
        capture.timing = real_capture_hooks().timing;
        sink_writer = &writer;
        if (auto platform = media_foundation()) {
            api = **platform;
            api->create_sink_writer_from_url = fake_create_sink_writer;
        }
        hooks.capture = &capture;
        hooks.media_foundation = [this]() -> Result<const MediaFoundationApi*> { return &*api; };
    }
    ~FakedRecorder() { sink_writer = nullptr; }
    FakedRecorder(const FakedRecorder&) = delete;
    FakedRecorder& operator=(const FakedRecorder&) = delete;

    // Runs the job on a thread of its own until it has written frames (or stopped
    // by itself), then stops it.
    std::optional<std::vector<GifFrame>> run(RecorderJob job, std::uint64_t frames) {
        const auto state = job.state;
        std::optional<std::vector<GifFrame>> gifs;
        std::thread recorder([&] { gifs = recorder_thread(std::move(job), hooks); });
        for (int i = 0; i < 500 && state->frames_written.load() < frames && !state->stop.load(); ++i)
            std::this_thread::sleep_for(10ms);
        state->stop = true;
        recorder.join();
        return gifs;
    }
};

}  // namespace

TEST(RecorderThread, StopsCleanlyWhereWineLacksTheCaptureInterop) {
    const std::u16string path = test_mp4(u"zandroval-recorder-real.mp4");
    RecorderJob job = job_for(path);
    const auto state = job.state;
    EXPECT_FALSE(recorder_thread(std::move(job), real_recorder_hooks()).has_value());
    ASSERT_TRUE(state->error().has_value());
    EXPECT_TRUE(state->stop.load());
    // Wine's d3d11.dll has no CreateDirect3D11DeviceFromDXGIDevice: wrapping the device fails.
    EXPECT_NE(state->error()->find("CreateDirect3D11DeviceFromDXGIDevice"), std::string::npos) << *state->error();
    EXPECT_FALSE(file_exists(path));
}

TEST(RecorderThread, WithTheCaptureServiceFakedItFailsAtWinesSinkWriter) {
    FakeCaptureWorld world;
    const CaptureHooks capture = world.hooks();
    RecorderHooks hooks = real_recorder_hooks();
    hooks.capture = &capture;
    const std::u16string path = test_mp4(u"zandroval-recorder-writer.mp4");
    RecorderJob job = job_for(path);
    const auto state = job.state;
    EXPECT_FALSE(recorder_thread(std::move(job), hooks).has_value());
    ASSERT_TRUE(state->error().has_value());
    EXPECT_TRUE(state->error()->starts_with("create sink writer: ")) << *state->error();
    EXPECT_NE(state->error()->find("(0x80070057)"), std::string::npos) << *state->error();
    EXPECT_TRUE(state->stop.load());
    EXPECT_FALSE(file_exists(path));
    ASSERT_EQ(world.pools_made.size(), 1u);
    EXPECT_EQ(world.pools_made[0].buffers, 2);
    EXPECT_EQ(world.session_closes.load(), 1);
    EXPECT_EQ(world.pool_closes.load(), 1);
    EXPECT_EQ(world.unbalanced(), std::vector<std::string>{});
}

TEST(RecorderThread, RecordsFramesThroughTheRealSessionAndWriterCode) {
    FakedRecorder rig;
    ASSERT_TRUE(rig.api.has_value());
    FakeCaptureWorld& world = rig.world;
    FakeSinkWriter& writer = rig.writer;
    world.item.size = {65, 48};  // an odd width: encoded 64 wide

    // Frames 0 and 100,000 (gated), 200,000, 400,000, 600,000: four written, GIF
    // frames from written frames 0 and 3.
    const std::int64_t times[] = {5'000'000, 5'100'000, 5'200'000, 5'400'000, 5'600'000};
    for (std::uint8_t i = 0; i < 5; ++i)
        world.add_frame({.content_size = {65, 48}, .texture_width = 65, .texture_height = 48, .seed = i,
                         .system_relative_time = times[i]});
    RecorderJob job = job_for(test_mp4(u"zandroval-recorder-fake.mp4"), true);
    const auto state = job.state;
    const std::optional<std::vector<GifFrame>> gifs = rig.run(std::move(job), 4);

    ASSERT_FALSE(state->error().has_value()) << *state->error();
    EXPECT_EQ(state->frames_written.load(), 4u);
    ASSERT_TRUE(gifs.has_value());
    ASSERT_EQ(gifs->size(), 2u);
    EXPECT_EQ((*gifs)[0].width, 64u);
    EXPECT_EQ((*gifs)[1].pixels[0], fake_frame_pixel(4, 0, 0)[2]);  // red from written frame 3 (seed 4)

    ASSERT_EQ(writer.written.size(), 4u);
    const std::int64_t expected_times[] = {0, 200'000, 400'000, 600'000};
    for (std::size_t i = 0; i < 4; ++i) {
        LONGLONG time = -1, duration = -1;
        writer.written[i].sample->GetSampleTime(&time);
        writer.written[i].sample->GetSampleDuration(&duration);
        EXPECT_EQ(time, expected_times[i]);
        EXPECT_EQ(duration, 333'333);
        DWORD length = 0;
        writer.written[i].sample->GetTotalLength(&length);
        EXPECT_EQ(length, 64u * 48 * 4);
    }
    EXPECT_EQ(writer.calls.back(), "Finalize");
    writer.written.clear();
    EXPECT_EQ(writer.refs(), 1u);
    EXPECT_EQ(world.session.cursor_capture, std::optional<boolean>(TRUE));
    EXPECT_EQ(world.session.border_required, std::optional<boolean>(FALSE));
    EXPECT_EQ(world.session_closes.load(), 1);
    EXPECT_EQ(world.pool_closes.load(), 1);
    EXPECT_EQ(world.unbalanced(), std::vector<std::string>{});
}

TEST(RecorderThread, SoundFromTheAudioThreadIsWrittenAndSilenceKeepsTheTrackGoing) {
    FakedRecorder rig;
    ASSERT_TRUE(rig.api.has_value());
    FakeCaptureWorld& world = rig.world;
    FakeSinkWriter& writer = rig.writer;
    RecorderHooks& hooks = rig.hooks;
    // A 96 kHz mono device: encoded at 48 kHz, mono; the audio thread is told so
    // and sends its blocks in that format.
    hooks.probe_audio = [](AudioSource) { return std::optional<DeviceMixFormat>({96'000, 1}); };
    hooks.start_audio = [](AudioSender sender, std::shared_ptr<RecordingState>, AudioSource source,
                           AudioFormat encode) {
        EXPECT_EQ(source, AudioSource::Mic);
        EXPECT_EQ(encode, (AudioFormat{48'000, 1}));
        sender.send(AudioBlock(4'800, 0.5f));
    };
    world.add_frame({.system_relative_time = 1'000'000});
    world.add_frame({.system_relative_time = 2'000'000});  // 100 ms later: silence fills to 60 ms behind
    RecorderJob job = job_for(test_mp4(u"zandroval-recorder-audio.mp4"));
    job.audio_source = AudioSource::Mic;
    const auto state = job.state;
    rig.run(std::move(job), 2);

    ASSERT_FALSE(state->error().has_value()) << *state->error();
    // Video, the block (4,800 frames: 1,000,000), video at 1,000,000: no silence due.
    std::vector<std::pair<DWORD, LONGLONG>> samples;
    for (const auto& w : writer.written) {
        LONGLONG time = -1;
        w.sample->GetSampleTime(&time);
        samples.push_back({w.stream, time});
    }
    EXPECT_EQ(samples, (std::vector<std::pair<DWORD, LONGLONG>>{{0, 0}, {1, 0}, {0, 1'000'000}}));
    DWORD length = 0;
    writer.written[1].sample->GetTotalLength(&length);
    EXPECT_EQ(length, 4'800u * 2);
    writer.written.clear();
    EXPECT_EQ(writer.refs(), 1u);
    EXPECT_EQ(world.unbalanced(), std::vector<std::string>{});
}

TEST(RecorderThread, AnythingThrownInsideIsStoredAsAPanic) {
    RecorderHooks hooks = real_recorder_hooks();
    hooks.media_foundation = []() -> Result<const MediaFoundationApi*> { throw std::bad_alloc(); };
    RecorderJob job = job_for(test_mp4(u"zandroval-recorder-panic.mp4"));
    const auto state = job.state;
    EXPECT_FALSE(recorder_thread(std::move(job), hooks).has_value());
    EXPECT_EQ(state->error(), std::optional<std::string>("recorder panicked"));
    EXPECT_TRUE(state->stop.load());
}
