// The MP4 writer against a fake sink writer: Wine's MFCreateSinkWriterFromURL
// refuses every call, so the open sequence, its failure steps and the sample
// helpers are proven through the Media Foundation table with the writer faked;
// media types, buffers and samples are Wine's own.
#include "recording/mp4/mp4_writer_win.h"

#include <mferror.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "recording/mp4/mp4_samples.h"
#include "support/fake_sink_writer_win.h"

namespace {

using namespace fake_mf;

// What the factory hooks saw and give, for the one test that runs at a time.
struct Hooks {
    // The fake that the factory hands out. Each test points it at its own FakeSinkWriter.
    FakeSinkWriter* writer = nullptr;
    // A failing value here makes the factory fail without giving a writer.
    HRESULT create_hr = S_OK;
    std::wstring url{};
    // Set when the factory is given a byte stream or attributes. The writer is expected to pass
    // neither.
    bool stream_or_attributes = false;
    // A failing value here makes media type creation fail before the platform is called.
    HRESULT media_type_hr = S_OK;
    // What refusing_create_sample returns. S_OK makes it report success with a null sample.
    HRESULT sample_hr = S_OK;
    // Each type gets an extra reference, so that after the writer has released its own references,
    // a count of 1 shows that nothing leaked.
    std::vector<ComPtr<IMFMediaType>> media_types{};  // every type made, held by the test too
};
// The factory entries are plain WINAPI functions with no context argument, so they reach the
// running test's state through this pointer. SetUp sets it and TearDown clears it.
Hooks* hooks = nullptr;

// Wine's own table; null when Media Foundation cannot be loaded.
const MediaFoundationApi* platform() {
    Result<const MediaFoundationApi*> loaded = media_foundation();
    return loaded ? *loaded : nullptr;
}

// Records what the writer passed to the factory, then gives back the fake or the forced error.
HRESULT WINAPI fake_create_sink_writer(LPCWSTR url, IMFByteStream* stream, IMFAttributes* attributes,
                                       IMFSinkWriter** out) {
    hooks->url = url;
    hooks->stream_or_attributes = stream != nullptr || attributes != nullptr;
    *out = nullptr;
    if (FAILED(hooks->create_hr)) return hooks->create_hr;
    // The caller takes ownership of the returned reference, so one is added while the fake keeps
    // its own. That is why refs() reads 2 while a writer is open and 1 after it is destroyed.
    hooks->writer->AddRef();
    *out = hooks->writer;
    return S_OK;
}

HRESULT WINAPI counted_create_media_type(IMFMediaType** out) {
    if (FAILED(hooks->media_type_hr)) return hooks->media_type_hr;
    // Delegates to the platform's real media type, so the attributes that the writer sets are
    // stored by the platform's own objects.
    HRESULT hr = platform()->create_media_type(out);
    if (SUCCEEDED(hr)) {
        (*out)->AddRef();
        // AddRef followed by adopt gives the test a reference of its own without taking the one
        // that belongs to the caller.
        hooks->media_types.push_back(ComPtr<IMFMediaType>::adopt(*out));
    }
    return hr;
}

HRESULT WINAPI refusing_create_sample(IMFSample** out) {
    *out = nullptr;
    return hooks->sample_hr;
}

class Mp4WriterFake : public testing::Test {
protected:
    // If the platform table cannot be loaded, the assert stops the test before any hook is
    // installed.
    void SetUp() override {
        ASSERT_NE(platform(), nullptr);
        hooks = &state;
        state.writer = &writer;
        // A copy of the platform table with two entries swapped, so the fixture never changes the
        // shared table that media_foundation returns.
        api = *platform();
        api.create_sink_writer_from_url = fake_create_sink_writer;
        api.create_media_type = counted_create_media_type;
    }
    void TearDown() override { hooks = nullptr; }

    // Every media type made is held by the test alone once the call has returned.
    void expect_media_types_released() {
        // Checked only after the writer call has returned. Any count above 1 is a reference that
        // the writer still holds.
        for (const ComPtr<IMFMediaType>& type : state.media_types) EXPECT_EQ(reference_count(type.get()), 1u);
    }

    FakeSinkWriter writer;
    Hooks state;
    MediaFoundationApi api{};
};

// The same rows that video_output_type produces, written as platform attribute keys. Comparing the
// two checks the mapping from MediaAttribute to platform GUIDs.
std::vector<Attribute> video_output(std::uint32_t w, std::uint32_t h, std::uint32_t bitrate) {
    return {guid_attr(MF_MT_MAJOR_TYPE, MFMediaType_Video),
            guid_attr(MF_MT_SUBTYPE, MFVideoFormat_H264),
            u32_attr(MF_MT_AVG_BITRATE, bitrate),
            u64_attr(MF_MT_FRAME_SIZE, w, h),
            u64_attr(MF_MT_FRAME_RATE, 30, 1),
            u32_attr(MF_MT_INTERLACE_MODE, 2),
            u64_attr(MF_MT_PIXEL_ASPECT_RATIO, 1, 1)};
}
std::vector<Attribute> video_input(std::uint32_t w, std::uint32_t h) {
    return {guid_attr(MF_MT_MAJOR_TYPE, MFMediaType_Video),
            guid_attr(MF_MT_SUBTYPE, MFVideoFormat_RGB32),
            u64_attr(MF_MT_FRAME_SIZE, w, h),
            u64_attr(MF_MT_FRAME_RATE, 30, 1),
            u32_attr(MF_MT_INTERLACE_MODE, 2),
            u64_attr(MF_MT_PIXEL_ASPECT_RATIO, 1, 1),
            u32_attr(MF_MT_DEFAULT_STRIDE, w * 4)};
}

TEST_F(Mp4WriterFake, OpensVideoAndAudioStreamsInOrderWithTheirMediaTypes) {
    // A path with non-ASCII characters shows that the UTF-16 path reaches the factory unchanged.
    const std::u16string path = u"C:\\users\\zandroval-\u00e9t\u00e9.mp4";
    {
        Result<Mp4Writer> opened = open_mp4_writer(api, path, 1920, 1080, AudioFormat{48'000, 2});
        ASSERT_TRUE(opened) << fmt::format("{:#}", opened.error());
        EXPECT_EQ(opened->sink_writer.get(), &writer);
        EXPECT_EQ(opened->video_stream, 0u);
        EXPECT_EQ(opened->audio_stream, std::optional<std::uint32_t>(1));
        // Two references while the writer is open: the fake's own and the one owned by the
        // Mp4Writer.
        EXPECT_EQ(writer.refs(), 2u);
    }
    // Destroying the Mp4Writer at the end of the scope gives its reference back.
    EXPECT_EQ(writer.refs(), 1u);
    // Copying each UTF-16 unit into a wchar_t is exact on Windows, where wchar_t is 16 bits wide.
    EXPECT_EQ(state.url, std::wstring(path.begin(), path.end()));
    EXPECT_FALSE(state.stream_or_attributes);
    EXPECT_EQ(writer.calls, (std::vector<std::string>{"AddStream", "SetInputMediaType(0)", "AddStream",
                                                      "SetInputMediaType(1)", "BeginWriting"}));
    // The fake records the output type at AddStream and the input type at SetInputMediaType, so
    // the four types come as pairs per stream, video first.
    ASSERT_EQ(writer.types.size(), 4u);
    EXPECT_EQ(writer.types[0], video_output(1920, 1080, 9'331'200));
    EXPECT_EQ(writer.types[1], video_input(1920, 1080));
    EXPECT_EQ(writer.types[2], (std::vector<Attribute>{
                                   guid_attr(MF_MT_MAJOR_TYPE, MFMediaType_Audio),
                                   guid_attr(MF_MT_SUBTYPE, MFAudioFormat_AAC),
                                   u32_attr(MF_MT_AUDIO_SAMPLES_PER_SECOND, 48'000),
                                   u32_attr(MF_MT_AUDIO_NUM_CHANNELS, 2),
                                   u32_attr(MF_MT_AUDIO_BITS_PER_SAMPLE, 16),
                                   u32_attr(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, 20'000),
                               }));
    EXPECT_EQ(writer.types[3], (std::vector<Attribute>{
                                   guid_attr(MF_MT_MAJOR_TYPE, MFMediaType_Audio),
                                   guid_attr(MF_MT_SUBTYPE, MFAudioFormat_PCM),
                                   u32_attr(MF_MT_AUDIO_SAMPLES_PER_SECOND, 48'000),
                                   u32_attr(MF_MT_AUDIO_NUM_CHANNELS, 2),
                                   u32_attr(MF_MT_AUDIO_BITS_PER_SAMPLE, 16),
                                   u32_attr(MF_MT_AUDIO_BLOCK_ALIGNMENT, 4),
                                   u32_attr(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, 192'000),
                               }));
    EXPECT_EQ(state.media_types.size(), 4u);
    expect_media_types_released();
}

TEST_F(Mp4WriterFake, WithoutAnAudioFormatThereIsOneVideoStream) {
    Result<Mp4Writer> opened = open_mp4_writer(api, u"clip.mp4", 640, 480, std::nullopt);
    ASSERT_TRUE(opened) << fmt::format("{:#}", opened.error());
    EXPECT_FALSE(opened->audio_stream);
    EXPECT_EQ(writer.calls, (std::vector<std::string>{"AddStream", "SetInputMediaType(0)", "BeginWriting"}));
    ASSERT_EQ(writer.types.size(), 2u);
    // 640 × 480 comes to 1,382,400 bits per second, so the bitrate floor of 1,500,000 applies.
    EXPECT_EQ(writer.types[0], video_output(640, 480, 1'500'000));
}

TEST_F(Mp4WriterFake, EachFailingStepHasItsContextAndReleasesEverything) {
    struct Case {
        // An index into the fake's calls. The call at this index fails and is still recorded.
        std::size_t fail_call;  // SIZE_MAX: the factory fails
        const char* context;
    };
    const Case cases[] = {
        {SIZE_MAX, "create sink writer"}, {0, "add stream"},           {1, "set input type (no H.264 encoder?)"},
        {2, "add audio stream"},          {3, "set audio input type"}, {4, "begin writing"},
    };
    // A fresh fake and fresh hooks for each case, so references and calls from one case cannot
    // hide a leak in the next.
    for (const Case& c : cases) {
        FakeSinkWriter fake;
        Hooks hooked{.writer = &fake};
        hooks = &hooked;
        fake.fail_call = c.fail_call;
        fake.fail_hr = MF_E_INVALIDMEDIATYPE;
        if (c.fail_call == SIZE_MAX) hooked.create_hr = E_INVALIDARG;
        const HRESULT expected = c.fail_call == SIZE_MAX ? E_INVALIDARG : MF_E_INVALIDMEDIATYPE;

        Result<Mp4Writer> opened = open_mp4_writer(api, u"clip.mp4", 1280, 720, AudioFormat{44'100, 1});
        ASSERT_FALSE(opened) << c.context;
        const Error& error = opened.error();
        EXPECT_EQ(error.outermost(), c.context);
        EXPECT_EQ(error.chain.size(), 2u) << c.context;
        EXPECT_EQ(error.code_kind, ErrorCodeKind::HResult);
        EXPECT_EQ(error.code, std::uint32_t(expected)) << c.context;
        // The failing call is the last one recorded, so fail_call + 1 calls were made. When the
        // factory fails, none are made.
        EXPECT_EQ(fake.calls.size(), c.fail_call == SIZE_MAX ? 0 : c.fail_call + 1) << c.context;
        // Every failure path must release the writer, leaving only the fake's own reference.
        EXPECT_EQ(fake.refs(), 1u) << c.context;
        for (const ComPtr<IMFMediaType>& type : hooked.media_types)
            EXPECT_EQ(reference_count(type.get()), 1u) << c.context;
    }
    // Points the hooks back at the fixture's state, because the local hooks of the last case are
    // gone.
    hooks = &state;
}

TEST_F(Mp4WriterFake, AMediaTypeThatCannotBeMadeIsThePlatformErrorAlone) {
    state.media_type_hr = E_OUTOFMEMORY;
    Result<Mp4Writer> opened = open_mp4_writer(api, u"clip.mp4", 1280, 720, std::nullopt);
    ASSERT_FALSE(opened);
    // A single chain entry means that no writer context is added around the platform's error.
    EXPECT_EQ(opened.error().chain.size(), 1u);
    EXPECT_EQ(opened.error().code, std::uint32_t(E_OUTOFMEMORY));
    // Creating the first media type fails before any stream is added.
    EXPECT_TRUE(writer.calls.empty());
    EXPECT_EQ(writer.refs(), 1u);
}

// The bytes of a sample the writer made: exactly one buffer.
std::vector<std::uint8_t> single_buffer_bytes(IMFSample* sample) {
    // Samples from both writers must hold exactly one buffer, which is why sample_bytes can read
    // them whole.
    DWORD buffers = 0;
    EXPECT_HRESULT_SUCCEEDED(sample->GetBufferCount(&buffers));
    EXPECT_EQ(buffers, 1u);
    return sample_bytes(sample);
}

LONGLONG time_of(IMFSample* sample) {
    // -1 is left in place when the getter fails, so a failure reads as a wrong value instead of as
    // zero.
    LONGLONG time = -1;
    EXPECT_HRESULT_SUCCEEDED(sample->GetSampleTime(&time));
    return time;
}
LONGLONG duration_of(IMFSample* sample) {
    LONGLONG duration = -1;
    EXPECT_HRESULT_SUCCEEDED(sample->GetSampleDuration(&duration));
    return duration;
}

TEST_F(Mp4WriterFake, AVideoSampleCarriesTheFrameBytesTimeAndDuration) {
    Result<Mp4Writer> opened = open_mp4_writer(api, u"clip.mp4", 4, 2, AudioFormat{48'000, 2});
    ASSERT_TRUE(opened);
    // 4 × 2 pixels at 4 bytes each give 32 bytes. The distinct pattern makes a shifted or
    // reordered copy visible.
    std::vector<std::uint8_t> frame(4 * 2 * 4);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = std::uint8_t(i * 7 + 1);

    ASSERT_TRUE(write_video_sample(api, *opened, frame, 166'666, video_sample_duration));
    ASSERT_EQ(writer.written.size(), 1u);
    IMFSample* sample = writer.written[0].sample.get();
    EXPECT_EQ(writer.written[0].stream, opened->video_stream);
    EXPECT_EQ(time_of(sample), 166'666);
    EXPECT_EQ(duration_of(sample), 333'333);
    EXPECT_EQ(single_buffer_bytes(sample), frame);

    ASSERT_TRUE(finalize_mp4(*opened));
    EXPECT_EQ(writer.calls.back(), "Finalize");
    // The second finalize is forced to fail, and must return the platform code with no context
    // added.
    writer.finalize_hr = MF_E_SINK_NO_SAMPLES_PROCESSED;
    const Status finalized = finalize_mp4(*opened);
    ASSERT_FALSE(finalized);
    EXPECT_EQ(finalized.error().code, std::uint32_t(MF_E_SINK_NO_SAMPLES_PROCESSED));
    EXPECT_EQ(finalized.error().chain.size(), 1u);
}

TEST_F(Mp4WriterFake, AnAudioBlockIsSixteenBitPcmAndReturnsItsDuration) {
    Result<Mp4Writer> opened = open_mp4_writer(api, u"clip.mp4", 4, 2, AudioFormat{48'000, 2});
    ASSERT_TRUE(opened);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // All five samples are converted and written, but the duration counts only the two whole
    // frames.
    const std::vector<float> block = {1.5f, -1.0f, 0.5f, nan, -1.5f};  // two whole stereo frames and a half

    Result<std::int64_t> duration =
        write_audio_samples(api, opened->sink_writer.get(), *opened->audio_stream, block, 48'000, 2, 1'234'567);
    ASSERT_TRUE(duration) << fmt::format("{:#}", duration.error());
    // 2 × 10,000,000 / 48,000 = 416.67, rounded down to 416.
    EXPECT_EQ(*duration, 416);  // 2 frames at 48 kHz
    ASSERT_EQ(writer.written.size(), 1u);
    IMFSample* sample = writer.written[0].sample.get();
    EXPECT_EQ(writer.written[0].stream, 1u);
    EXPECT_EQ(time_of(sample), 1'234'567);
    EXPECT_EQ(duration_of(sample), 416);
    // In order: 1.5 clamps to 32767, then -32767, 16383, NaN as 0 and -1.5 clamped to -32767, each
    // stored low byte first.
    EXPECT_EQ(single_buffer_bytes(sample),
              (std::vector<std::uint8_t>{0xFF, 0x7F, 0x01, 0x80, 0xFF, 0x3F, 0x00, 0x00, 0x01, 0x80}));

    // The recorder's silence block: 20 ms at 44.1 kHz stereo.
    const std::vector<float> silence(882 * 2, 0.0f);
    // 882 frames at 44.1 kHz are 882 × 10,000,000 / 44,100 = 200,000 units. The bytes are 882
    // frames × 2 channels × 2 bytes.
    duration = write_audio_samples(api, opened->sink_writer.get(), 1, silence, 44'100, 2, 0);
    ASSERT_TRUE(duration);
    EXPECT_EQ(*duration, 200'000);
    EXPECT_EQ(single_buffer_bytes(writer.written[1].sample.get()), std::vector<std::uint8_t>(882 * 4, 0));
}

TEST_F(Mp4WriterFake, SampleFailuresAreThePlatformErrorAndWriteNothing) {
    Result<Mp4Writer> opened = open_mp4_writer(api, u"clip.mp4", 4, 2, AudioFormat{48'000, 2});
    ASSERT_TRUE(opened);
    const std::vector<std::uint8_t> frame(32, 0x80);
    const std::vector<float> block(4, 0.25f);

    // The writer refuses the sample.
    writer.write_hr = MF_E_INVALIDREQUEST;
    Status video = write_video_sample(api, *opened, frame, 0, video_sample_duration);
    ASSERT_FALSE(video);
    EXPECT_EQ(video.error().code, std::uint32_t(MF_E_INVALIDREQUEST));
    EXPECT_EQ(video.error().chain.size(), 1u);
    writer.write_hr = S_OK;
    // Cleared so that the final check of written covers only the failures that follow.
    writer.written.clear();

    // No sample object can be made.
    MediaFoundationApi no_samples = api;
    no_samples.create_sample = refusing_create_sample;
    state.sample_hr = E_OUTOFMEMORY;
    video = write_video_sample(no_samples, *opened, frame, 0, video_sample_duration);
    ASSERT_FALSE(video);
    EXPECT_EQ(video.error().code, std::uint32_t(E_OUTOFMEMORY));
    Result<std::int64_t> audio = write_audio_samples(no_samples, opened->sink_writer.get(), 1, block, 48'000, 2, 0);
    ASSERT_FALSE(audio);
    EXPECT_EQ(audio.error().code, std::uint32_t(E_OUTOFMEMORY));
    // The factory reports success but gives a null sample, which must be turned into E_POINTER.
    state.sample_hr = S_OK;  // answers success without a sample
    audio = write_audio_samples(no_samples, opened->sink_writer.get(), 1, block, 48'000, 2, 0);
    ASSERT_FALSE(audio);
    EXPECT_EQ(audio.error().code, std::uint32_t(E_POINTER));

    // A format that would divide by zero.
    audio = write_audio_samples(api, opened->sink_writer.get(), 1, block, 48'000, 0, 0);
    ASSERT_FALSE(audio);
    EXPECT_EQ(audio.error().code, std::uint32_t(E_INVALIDARG));
    audio = write_audio_samples(api, opened->sink_writer.get(), 1, block, 0, 2, 0);
    ASSERT_FALSE(audio);
    // None of the failures after the clear may have handed a sample to the writer.
    EXPECT_TRUE(writer.written.empty());
}

// The process id in the name keeps test processes that run at the same time off each other's
// files.
std::wstring temp_mp4_path() {
    wchar_t folder[MAX_PATH + 1];
    // On success GetTempPathW returns the length without the terminating null, so only the
    // folder's characters are copied.
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    return std::wstring(folder, length) + L"zandroval-mp4-writer-test-" + std::to_wstring(GetCurrentProcessId()) +
           L".mp4";
}

// Wine's sink writer answers E_INVALIDARG to every creation: the real path ends at
// the first step with its context.
TEST(Mp4WriterWine, TheRealSinkWriterFailsAtCreationAndLeavesNoFile) {
    // This test uses the overload without a table, so the real platform sink writer is used.
    ASSERT_TRUE(mf_startup());
    const std::wstring path = temp_mp4_path();
    // Removes any file left over from an earlier run, so the check below sees only what this call
    // left behind.
    DeleteFileW(path.c_str());
    Result<Mp4Writer> opened =
        open_mp4_writer(std::u16string(path.begin(), path.end()), 640, 360, AudioFormat{48'000, 2});
    // Whether a file exists is checked before the cleanup removes it.
    const bool file_left = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    DeleteFileW(path.c_str());
    // On a system whose sink writer works, the failure path cannot be reached, so the test is
    // skipped.
    if (opened) GTEST_SKIP() << "this system has a sink writer";
    EXPECT_EQ(opened.error().outermost(), "create sink writer");
    EXPECT_EQ(opened.error().code, std::uint32_t(E_INVALIDARG)) << fmt::format("{:#}", opened.error());
    EXPECT_TRUE(one_line(opened.error()).starts_with("create sink writer: ")) << one_line(opened.error());
    EXPECT_FALSE(file_left);
}

}  // namespace
