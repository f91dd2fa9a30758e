/*
 * Checks how the writer's media types are built, through a setter that records every call. Each
 * type is a list of attribute rows, and apply_media_type turns each row into one typed Set* call
 * on a MediaTypeSetter, stopping at the first call that fails. The tests pin the order of the
 * rows, how they are packed and the derived audio and video figures, including the bitrate formula
 * with its floor and cap. They also check that a refused attribute ends the type.
 */
#include "recording/mp4/mp4_media_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One recorded Set* call.
struct SetCall {
    // The kind says which setter was called, so a value given to the wrong Set* method fails the
    // comparison even when the numbers match.
    char kind;  // 'G' SetGUID, '4' SetUINT32, '8' SetUINT64
    MediaAttribute attribute;
    std::uint64_t value;
    friend bool operator==(const SetCall&, const SetCall&) = default;
};

// A MediaTypeSetter that records each call in order and can refuse one chosen call, counted from
// zero.
class RecordingSetter final : public MediaTypeSetter {
public:
    // With the default SIZE_MAX, the count of calls never reaches fail_at_, so nothing is refused.
    explicit RecordingSetter(std::size_t fail_at = SIZE_MAX) : fail_at_(fail_at) {}

    Status set_guid(MediaAttribute attribute, MediaGuid value) override {
        return record({'G', attribute, std::uint64_t(value)});
    }
    Status set_uint32(MediaAttribute attribute, std::uint32_t value) override {
        return record({'4', attribute, value});
    }
    Status set_uint64(MediaAttribute attribute, std::uint64_t value) override {
        return record({'8', attribute, value});
    }

    std::vector<SetCall> calls;

private:
    Status record(SetCall call) {
        calls.push_back(call);
        // The call is recorded before the check, so a refused call still shows in calls. With
        // fail_at 2 there are three entries and none after the refusal.
        if (calls.size() - 1 == fail_at_) return fail("attribute refused");
        return {};
    }
    std::size_t fail_at_;
};

// Expects the type to apply in full, but returns the calls even on failure so that the comparison
// still reports what was set.
std::vector<SetCall> applied(const std::vector<MediaAttributeRow>& rows) {
    RecordingSetter setter;
    EXPECT_TRUE(apply_media_type(rows, setter));
    return setter.calls;
}

// Turns a MediaGuid into the same 64-bit form that set_guid records, for building expected calls.
constexpr std::uint64_t guid(MediaGuid g) { return std::uint64_t(g); }

using A = MediaAttribute;

// The bitrate is 4.5 bits per pixel, held between 1,500,000 and 40,000,000. For example, 1920 ×
// 1080 = 2,073,600 pixels gives 9,331,200. 640 × 480 gives 1,382,400, which is raised to the
// floor. 5120 × 2880 gives 66,355,200, which is cut to the cap.
TEST(Mp4MediaTypes, BitrateFollowsPixelCountWithinItsBounds) {
    struct Case {
        std::uint32_t width, height, bitrate;
    };
    // 1000 × 332 and 1000 × 334 sit just either side of the floor: 1,494,000 is raised to
    // 1,500,000, while 1,503,000 is kept.
    const Case cases[] = {
        {1920, 1080, 9'331'200},
        {1280, 720, 4'147'200},
        {3840, 2160, 37'324'800},
        {1366, 768, 4'720'896},
        {2560, 1440, 16'588'801},  // single-precision rounding
        {640, 480, 1'500'000},
        {1000, 332, 1'500'000},
        {1000, 334, 1'503'000},
        {5120, 2880, 40'000'000},
        {2, 2, 1'500'000},
        // The 32-bit product wraps (65536 × 65536 = 0), and the floor applies.
        {65536, 65536, 1'500'000},
    };
    for (const Case& c : cases) EXPECT_EQ(video_bitrate(c.width, c.height), c.bitrate) << c.width << "x" << c.height;
}

TEST(Mp4MediaTypes, VideoTypesSetTheirAttributesInOrderWithWidthInTheHighHalf) {
    // Packed pairs put the first value in the high 32 bits. Width and height give 1920 << 32 |
    // 1080, the rate is 30/1 and square pixels are 1/1.
    const std::uint64_t size = (std::uint64_t(1920) << 32) | 1080;
    const std::uint64_t rate = (std::uint64_t(30) << 32) | 1;
    const std::uint64_t square = (std::uint64_t(1) << 32) | 1;
    EXPECT_EQ(applied(video_output_type(1920, 1080)), (std::vector<SetCall>{
                                                          {'G', A::MajorType, guid(MediaGuid::Video)},
                                                          {'G', A::Subtype, guid(MediaGuid::H264)},
                                                          {'4', A::AvgBitrate, 9'331'200},
                                                          {'8', A::FrameSize, size},
                                                          {'8', A::FrameRate, rate},
                                                          {'4', A::InterlaceMode, 2},
                                                          {'8', A::PixelAspectRatio, square},
                                                      }));
    // The input type is uncompressed RGB32 and carries no bitrate. Its stride is four bytes per
    // pixel of width, 7,680 for 1920.
    EXPECT_EQ(applied(video_input_type(1920, 1080)), (std::vector<SetCall>{
                                                         {'G', A::MajorType, guid(MediaGuid::Video)},
                                                         {'G', A::Subtype, guid(MediaGuid::Rgb32)},
                                                         {'8', A::FrameSize, size},
                                                         {'8', A::FrameRate, rate},
                                                         {'4', A::InterlaceMode, 2},
                                                         {'8', A::PixelAspectRatio, square},
                                                         {'4', A::DefaultStride, 1920 * 4},
                                                     }));
}

// The AAC output always declares 20,000 bytes per second. The PCM input derives its alignment as
// channels × 2 bytes and its byte rate as sample rate × alignment, giving 48,000 × 4 = 192,000.
TEST(Mp4MediaTypes, AudioTypesDeclarePcmInAndAacOutAtTheGivenFormat) {
    EXPECT_EQ(applied(audio_output_type({48'000, 2})), (std::vector<SetCall>{
                                                           {'G', A::MajorType, guid(MediaGuid::Audio)},
                                                           {'G', A::Subtype, guid(MediaGuid::Aac)},
                                                           {'4', A::AudioSamplesPerSecond, 48'000},
                                                           {'4', A::AudioNumChannels, 2},
                                                           {'4', A::AudioBitsPerSample, 16},
                                                           {'4', A::AudioAvgBytesPerSecond, 20'000},
                                                       }));
    EXPECT_EQ(applied(audio_input_type({48'000, 2})), (std::vector<SetCall>{
                                                          {'G', A::MajorType, guid(MediaGuid::Audio)},
                                                          {'G', A::Subtype, guid(MediaGuid::Pcm)},
                                                          {'4', A::AudioSamplesPerSecond, 48'000},
                                                          {'4', A::AudioNumChannels, 2},
                                                          {'4', A::AudioBitsPerSample, 16},
                                                          {'4', A::AudioBlockAlignment, 4},
                                                          {'4', A::AudioAvgBytesPerSecond, 192'000},
                                                      }));
    // Mono at 44.1 kHz: the AAC rate stays, the PCM figures follow the format.
    const std::vector<SetCall> mono_out = applied(audio_output_type({44'100, 1}));
    EXPECT_EQ(mono_out.back(), (SetCall{'4', A::AudioAvgBytesPerSecond, 20'000}));
    const std::vector<SetCall> mono_in = applied(audio_input_type({44'100, 1}));
    // Mono gives an alignment of 2, and 44,100 × 2 = 88,200 bytes per second.
    EXPECT_EQ(mono_in[5], (SetCall{'4', A::AudioBlockAlignment, 2}));
    EXPECT_EQ(mono_in[6], (SetCall{'4', A::AudioAvgBytesPerSecond, 88'200}));
}

// Refusing the call at index 2, which sets the bitrate, must return that call's error unchanged
// and stop before the frame-size row.
TEST(Mp4MediaTypes, TheFirstRefusedAttributeEndsTheTypeWithItsError) {
    RecordingSetter setter(2);
    const Status status = apply_media_type(video_output_type(640, 480), setter);
    ASSERT_FALSE(status);
    EXPECT_EQ(one_line(status.error()), "attribute refused");
    EXPECT_EQ(setter.calls.size(), 3u);
}

}  // namespace
