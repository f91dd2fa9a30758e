// The recorder thread under Wine: with the real services it stops where Wine lacks
// the capture interop; with the capture service faked it reaches Wine's sink
// writer, which refuses; with the sink writer faked too, it records through the
// real session, frame and writer code.
#include "recording/record/recorder_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <thread>

#include "core/base/file_win.h"
#include "core/base/winapi.h"
#include "recording/record/frame_scale.h"
#include "support/fake_capture_win.h"
#include "support/fake_sink_writer_win.h"
#include "support/faked_recorder_win.h"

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
    // frames from written frames 0 and 3 (50 ms after the first).
    const std::int64_t times[] = {5'000'000, 5'100'000, 5'200'000, 5'400'000, 5'600'000};
    for (std::uint8_t i = 0; i < 5; ++i)
        world.add_frame({.content_size = {65, 48},
                         .texture_width = 65,
                         .texture_height = 48,
                         .seed = i,
                         .system_relative_time = times[i]});
    RecorderJob job = job_for(test_mp4(u"zandroval-recorder-fake.mp4"), true);
    const auto state = job.state;
    // Stopped at 5,680,000, the first pause past 5,650,000.
    const std::optional<GifFrameList> gifs = rig.run(std::move(job), 5'650'000);

    ASSERT_FALSE(state->error().has_value()) << *state->error();
    EXPECT_EQ(state->frames_written.load(), 4u);
    ASSERT_TRUE(gifs.has_value());
    ASSERT_EQ(gifs->frames.size(), 2u);
    EXPECT_EQ(gifs->frames[0].width, 64u);
    EXPECT_EQ(gifs->frames[1].pixels[0], fake_frame_pixel(4, 0, 0)[2]);  // red from written frame 3 (seed 4)
    EXPECT_EQ(gifs->frames[1].time, 600'000);
    EXPECT_EQ(gifs->stop, 680'000);

    // The four frames, and the last once more at the stop.
    ASSERT_EQ(writer.written.size(), 5u);
    const std::int64_t expected_times[] = {0, 200'000, 400'000, 600'000, 680'000};
    for (std::size_t i = 0; i < 5; ++i) {
        LONGLONG time = -1, duration = -1;
        writer.written[i].sample->GetSampleTime(&time);
        writer.written[i].sample->GetSampleDuration(&duration);
        EXPECT_EQ(time, expected_times[i]);
        EXPECT_EQ(duration, 333'333);
        DWORD length = 0;
        writer.written[i].sample->GetTotalLength(&length);
        EXPECT_EQ(length, 64u * 48 * 4);
    }
    EXPECT_EQ(sample_bytes(writer.written[4].sample.get()), sample_bytes(writer.written[3].sample.get()));
    EXPECT_EQ(writer.calls.back(), "Finalize");
    writer.written.clear();
    EXPECT_EQ(writer.refs(), 1u);
    EXPECT_EQ(world.session.cursor_capture, std::optional<boolean>(TRUE));
    EXPECT_EQ(world.session.border_required, std::optional<boolean>(FALSE));
    EXPECT_EQ(world.session_closes.load(), 1);
    EXPECT_EQ(world.pool_closes.load(), 1);
    EXPECT_EQ(world.unbalanced(), std::vector<std::string>{});
}

TEST(RecorderThread, AMonitorWiderThanTheDecoderReadsIsRecordedScaledDown) {
    FakedRecorder rig;
    ASSERT_TRUE(rig.api.has_value());
    FakeCaptureWorld& world = rig.world;
    FakeSinkWriter& writer = rig.writer;
    // Wider than 4096 (a strip, so that Wine's textures stay small): 4096 x 126.
    world.item.size = {4160, 128};
    for (std::uint8_t i = 0; i < 2; ++i)
        world.add_frame({.content_size = {4160, 128},
                         .texture_width = 4160,
                         .texture_height = 128,
                         .seed = i,
                         .system_relative_time = 1'000'000 + 200'000 * i});
    RecorderJob job = job_for(test_mp4(u"zandroval-recorder-wide.mp4"), true);
    const auto state = job.state;
    // Stopped at 1,280,000, the first pause past 1,250,000.
    const std::optional<GifFrameList> gifs = rig.run(std::move(job), 1'250'000);

    ASSERT_FALSE(state->error().has_value()) << *state->error();
    // The pool keeps the monitor's size; the stream, every frame and the GIF take
    // the scaled one, and so does the bitrate.
    ASSERT_EQ(world.pools_made.size(), 1u);
    EXPECT_EQ(std::pair(world.pools_made[0].size.Width, world.pools_made[0].size.Height), std::pair(4160, 128));
    const auto frame_size = u64_attr(MF_MT_FRAME_SIZE, 4096, 126);
    ASSERT_GE(writer.types.size(), 2u);
    for (std::size_t t = 0; t < 2; ++t)
        EXPECT_NE(std::ranges::find(writer.types[t], frame_size), writer.types[t].end()) << t;
    EXPECT_NE(std::ranges::find(writer.types[0], u32_attr(MF_MT_AVG_BITRATE, 2'322'432)), writer.types[0].end());
    ASSERT_EQ(writer.written.size(), 3u);  // the two frames and the stop
    for (const auto& sample : writer.written) {
        DWORD length = 0;
        sample.sample->GetTotalLength(&length);
        EXPECT_EQ(length, 4096u * 126 * 4);
    }
    // The first frame is the first texture scaled, not merely a frame of that size.
    std::vector<std::uint8_t> texture(std::size_t(4160) * 128 * 4);
    for (UINT y = 0; y < 128; ++y)
        for (UINT x = 0; x < 4160; ++x) {
            const auto pixel = fake_frame_pixel(0, x, y);
            std::copy(pixel.begin(), pixel.end(), &texture[(std::size_t(y) * 4160 + x) * 4]);
        }
    EXPECT_EQ(sample_bytes(writer.written[0].sample.get()),
              scale_cropped_frame({texture.data(), 4160 * 4, 4160, 128}, 0, 0, 4160, 128, 4096, 126));
    ASSERT_TRUE(gifs.has_value());
    // The second frame, 20 ms after the first, joins the GIF at the stop.
    ASSERT_EQ(gifs->frames.size(), 2u);
    EXPECT_EQ(std::pair(gifs->frames[0].width, gifs->frames[0].height), std::pair(480u, 14u));
    EXPECT_EQ(gifs->frames[1].time, 200'000);
    writer.written.clear();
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
        // Timed on the counter, like the first frame: at time 0 of the file.
        sender.send(TimedAudioBlock{AudioBlock(4'800, 0.5f), 1'000'000, true});
    };
    world.add_frame({.system_relative_time = 1'000'000});
    world.add_frame({.system_relative_time = 2'000'000});
    RecorderJob job = job_for(test_mp4(u"zandroval-recorder-audio.mp4"));
    job.audio_source = AudioSource::Mic;
    const auto state = job.state;
    rig.run(std::move(job), 3'000'000);

    ASSERT_FALSE(state->error().has_value()) << *state->error();
    // Video, the block (4,800 frames: 1,000,000), video at 1,000,000; the clock then
    // runs 100 ms more: at the stop silence from 1,000,000 up to 60 ms before it,
    // then the stop at 2,000,000 shows the last frame again.
    std::vector<std::pair<DWORD, LONGLONG>> expected{{0, 0}, {1, 0}, {0, 1'000'000}};
    for (LONGLONG t = 1'000'000; t < 1'400'000; t += 200'000) expected.push_back({1, t});
    expected.push_back({0, 2'000'000});
    const std::vector<std::pair<DWORD, LONGLONG>> samples = rig.sample_times();
    EXPECT_EQ(samples, expected);
    DWORD length = 0;
    writer.written[1].sample->GetTotalLength(&length);
    EXPECT_EQ(length, 4'800u * 2);
    writer.written.clear();
    EXPECT_EQ(writer.refs(), 1u);
    EXPECT_EQ(world.unbalanced(), std::vector<std::string>{});
}

TEST(RecorderThread, AStillWindowRecordsUntilTheStopWithARepeatEveryTenthOfASecond) {
    FakedRecorder rig;
    ASSERT_TRUE(rig.api.has_value());
    FakeCaptureWorld& world = rig.world;
    FakeSinkWriter& writer = rig.writer;
    // A repaint at 1 s on the clock and another 10 ms later, which the 1/60 s gate
    // holds back until it opens; then nothing until the stop 352 ms after the first.
    world.add_frame({.seed = 7, .system_relative_time = 10'000'000});
    world.add_frame({.seed = 8, .system_relative_time = 10'100'000});
    RecorderJob job = job_for(test_mp4(u"zandroval-recorder-still.mp4"));
    const auto state = job.state;
    rig.run(std::move(job), 13'500'000);

    ASSERT_FALSE(state->error().has_value()) << *state->error();
    EXPECT_EQ(state->frames_written.load(), 2u);
    EXPECT_EQ(rig.sample_times(),
              (std::vector<std::pair<DWORD, LONGLONG>>{
                  {0, 0}, {0, 166'666}, {0, 1'166'666}, {0, 2'166'666}, {0, 3'166'666}, {0, 3'520'000}}));
    // The gated frame, then the repeats of it: the newest picture on screen.
    const std::vector<std::uint8_t> first = sample_bytes(writer.written[0].sample.get());
    const std::vector<std::uint8_t> repeated = sample_bytes(writer.written[1].sample.get());
    ASSERT_EQ(first.size(), 64u * 48 * 4);
    ASSERT_EQ(repeated.size(), first.size());
    EXPECT_EQ(first[2], 7);  // red is the seed
    EXPECT_EQ(repeated[2], 8);
    EXPECT_EQ(repeated[4 * 5 + 0], fake_frame_pixel(8, 5, 0)[0]);  // blue is x
    for (std::size_t i = 1; i < writer.written.size(); ++i)
        EXPECT_EQ(sample_bytes(writer.written[i].sample.get()), repeated) << i;
    for (const auto& w : writer.written) {
        LONGLONG duration = -1;
        w.sample->GetSampleDuration(&duration);
        EXPECT_EQ(duration, 333'333);
    }
    EXPECT_GT(world.empty_tries.load(), 300);  // polled every 4 ms all along
    EXPECT_EQ(writer.calls.back(), "Finalize");
    writer.written.clear();
    EXPECT_EQ(writer.refs(), 1u);
    EXPECT_EQ(world.unbalanced(), std::vector<std::string>{});
}

namespace {

// A close of a frame between an End and its S_OK: the pool could draw into the
// texture while the kept copy still reads it. A Map also ends the copy: the context
// runs its work in order, and Map returns once the read-back queued after it is done.
std::vector<std::string> closes_before_the_copy_finished(const std::vector<std::string>& journal) {
    std::vector<std::string> early;
    bool copying = false;
    for (const std::string& entry : journal) {
        if (entry == "gpu.End") copying = true;
        if (entry == "gpu.GetData S_OK" || entry == "gpu.Map") copying = false;
        if (entry.starts_with("frame") && entry.ends_with(".Close") && copying) early.push_back(entry);
    }
    return early;
}

}  // namespace

TEST(RecorderThread, A144HzMonitorIsReadBackOncePerWrittenSample) {
    FakedRecorder rig;
    ASSERT_TRUE(rig.api.has_value());
    FakeCaptureWorld& world = rig.world;
    // 144 frames a second for half a second; stopped one poll after the last.
    constexpr int frames = 72;
    for (int k = 0; k < frames; ++k)
        world.add_frame(
            {.seed = std::uint8_t(k), .system_relative_time = 1'000'000 + std::int64_t(k) * 10'000'000 / 144});
    RecorderJob job = job_for(test_mp4(u"zandroval-recorder-144hz.mp4"));
    const auto state = job.state;
    rig.run(std::move(job), 1'000'000 + std::int64_t(frames - 1) * 10'000'000 / 144 + 40'001);

    ASSERT_FALSE(state->error().has_value()) << *state->error();
    const std::vector<std::string> journal = world.calls();
    const std::size_t samples = rig.writer.written.size();
    ASSERT_GE(samples, 2u);
    // One read-back per sample of a new picture: the stop shows the last one again
    // without reading it when it was written already.
    const bool stop_repeats = sample_bytes(rig.writer.written[samples - 1].sample.get()) ==
                              sample_bytes(rig.writer.written[samples - 2].sample.get());
    EXPECT_EQ(rig.read_backs.load(), int(samples) - (stop_repeats ? 1 : 0));
    // About 60 a second, each a captured frame but the stop's.
    EXPECT_EQ(state->frames_written.load(), samples - 1);
    EXPECT_GE(samples, 29u);
    // Every gated frame: copied, its event ended and seen done, and only then closed.
    const auto count = [&](const char* entry) { return std::count(journal.begin(), journal.end(), entry); };
    const std::ptrdiff_t kept = count("gpu.End");
    EXPECT_GE(kept, frames - std::ptrdiff_t(samples));
    EXPECT_EQ(count("gpu.GetData S_OK"), kept);
    EXPECT_EQ(count("gpu.CopyResource"), kept + rig.read_backs.load());
    EXPECT_EQ(closes_before_the_copy_finished(journal), std::vector<std::string>{});
    for (int k = 1; k <= frames; ++k)
        EXPECT_EQ(std::count(journal.begin(), journal.end(), fmt::format("frame{}.Close", k)), 1) << k;
    rig.writer.written.clear();
    EXPECT_EQ(world.unbalanced(), std::vector<std::string>{});
}

TEST(RecorderThread, AGatedFrameWhoseCopyTheGpuHoldsIsGivenUpAndARemovedDeviceFailsTheRecording) {
    struct Row {
        const char* name;
        // What the event query answers while only the first kept copy was issued.
        HRESULT first_copy;
    };
    for (const Row row : {Row{"a busy GPU", S_FALSE}, Row{"a removed device", DXGI_ERROR_DEVICE_REMOVED}}) {
        SCOPED_TRACE(row.name);
        FakedRecorder rig;
        ASSERT_TRUE(rig.api.has_value());
        FakeCaptureWorld& world = rig.world;
        // The first kept copy is not reported done; the device answers for the
        // later ones.
        const FrameCopyCalls journalled = rig.hooks.frame_copies;
        std::vector<UINT> flags;
        std::vector<const void*> kept_copies;  // the destination of the copy before each End
        std::vector<const void*> queries;
        const void* last_copy = nullptr;
        rig.hooks.frame_copies.copy_resource = [&, journalled](ID3D11DeviceContext* c, ID3D11Resource* to,
                                                               ID3D11Resource* from) {
            last_copy = to;
            journalled.copy_resource(c, to, from);
        };
        rig.hooks.frame_copies.end = [&, journalled](ID3D11DeviceContext* c, ID3D11Asynchronous* query) {
            kept_copies.push_back(last_copy);
            queries.push_back(query);
            journalled.end(c, query);
        };
        rig.hooks.frame_copies.get_data = [&, journalled](ID3D11DeviceContext* c, ID3D11Asynchronous* query, UINT f) {
            if (queries.size() > 1) return journalled.get_data(c, query, f);
            flags.push_back(f);
            return row.first_copy;
        };
        // Each yield lets 1 ms pass while the held copy is polled; the device's own
        // copies take what real time they take.
        const auto yield = rig.hooks.yield;
        rig.hooks.yield = [&, yield] {
            if (queries.size() > 1) return yield();
            world.advance(std::chrono::milliseconds(1));
        };
        // Frame 2 falls to the gate, and its copy is the one held. After the wait
        // the screen changes again: frame 3 is written, frame 4 falls to the gate
        // and is written from its kept copy when the gate opens.
        world.add_frame({.seed = 1, .system_relative_time = 1'000'000});
        world.add_frame({.seed = 2, .system_relative_time = 1'050'000});
        world.add_frame({.seed = 3, .system_relative_time = 2'500'000});
        world.add_frame({.seed = 4, .system_relative_time = 2'550'000});
        RecorderJob job = job_for(test_mp4(u"zandroval-recorder-busy-copy.mp4"));
        const auto state = job.state;
        rig.run(std::move(job), 4'000'000);

        const std::vector<std::string> journal = world.calls();
        // Every frame went back to the pool once, and the file was finalized.
        const int taken = row.first_copy == S_FALSE ? 4 : 2;
        for (int k = 1; k <= taken; ++k)
            EXPECT_EQ(std::count(journal.begin(), journal.end(), fmt::format("frame{}.Close", k)), 1) << k;
        EXPECT_EQ(rig.writer.calls.back(), "Finalize");
        if (row.first_copy == S_FALSE) {
            ASSERT_FALSE(state->error().has_value()) << *state->error();
            // Polled for 100 ms: the first poll flushes, the rest only look.
            ASSERT_GE(flags.size(), 100u);
            EXPECT_LE(flags.size(), 102u);
            EXPECT_EQ(flags[0], 0u);
            for (std::size_t i = 1; i < flags.size(); ++i)
                EXPECT_EQ(flags[i], UINT(D3D11_ASYNC_GETDATA_DONOTFLUSH)) << i;
            // Frame 2 is never shown: the repeat before frame 3 shows frame 1, and
            // frame 4 comes from the copy queued behind the given-up one, into the
            // same texture, answered by the same query.
            std::vector<int> shown;
            for (const auto& w : rig.writer.written) shown.push_back(sample_bytes(w.sample.get())[2]);
            EXPECT_EQ(shown, (std::vector<int>{1, 1, 3, 4, 4, 4}));
            EXPECT_EQ(state->frames_written.load(), 3u);
            ASSERT_EQ(kept_copies.size(), 2u);
            EXPECT_EQ(kept_copies[0], kept_copies[1]);
            EXPECT_EQ(queries[0], queries[1]);
            // The given-up frame went back to the pool while its copy was pending;
            // every other frame only after its copy.
            EXPECT_EQ(closes_before_the_copy_finished(journal), std::vector<std::string>{"frame2.Close"});
        } else {
            ASSERT_TRUE(state->error().has_value());
            EXPECT_NE(state->error()->find("0x887A0005"), std::string::npos) << *state->error();
            EXPECT_TRUE(state->stop.load());
            EXPECT_EQ(flags.size(), 1u);
        }
        rig.writer.written.clear();
        EXPECT_EQ(world.unbalanced(), std::vector<std::string>{});
    }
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
