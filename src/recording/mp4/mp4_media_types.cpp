/*
 * Builds, as data, the attribute rows of the MP4 writer's four media types: H.264 output and RGB32
 * input for video, AAC output and PCM input for audio. It then applies any row list through a
 * MediaTypeSetter. The builders only compute values. apply_media_type dispatches each row by its
 * value's variant alternative, so the Windows side and tests share one path.
 */
#include "recording/mp4/mp4_media_types.h"

#include <type_traits>
#include <limits>

namespace {

// Used as 30/1 in both video types; the bitrate rule has its own 30.
constexpr std::uint32_t frames_per_second = 30;
constexpr std::uint32_t progressive = 2;  // MFVideoInterlace_Progressive
// 20,000 bytes per second is 160 kbit/s.
constexpr std::uint32_t aac_bytes_per_second = 20'000;
// Set on the AAC output type as well as on the PCM input.
constexpr std::uint32_t pcm_bits = 16;

// A float to an unsigned 32-bit integer the way a saturating cast does: NaN and
// negatives give 0, values past the range give its maximum.
std::uint32_t saturate_u32(float value) {
    if (!(value > 0.0f)) return 0;
    // 2^32 is exact in float, and the largest float below it is 2^32 − 256, so the cast below
    // always fits.
    if (value >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
    return std::uint32_t(value);
}

}  // namespace

std::uint32_t video_bitrate(std::uint32_t width, std::uint32_t height) {
    const float pixels = float(width * height);  // the product wraps in 32 bits, as the rule says
    const float per_second = pixels * 30.0f;
    // Example: 1920 × 1080 = 2,073,600 pixels; × 30 = 62,208,000; × 0.15 ≈ 9,331,200 bits per
    // second, within the bounds. 640 × 360 gives about 1,036,800 and is raised to 1,500,000.
    const std::uint32_t bits = saturate_u32(per_second * 0.15f);
    // Below 1,500,001 means at most 1,500,000, so this is a plain lower clamp.
    if (bits < 1'500'001) return 1'500'000;
    if (bits > 40'000'000) return 40'000'000;
    return bits;
}

std::vector<MediaAttributeRow> video_output_type(std::uint32_t width, std::uint32_t height) {
    return {
        {MediaAttribute::MajorType, MediaGuid::Video},
        {MediaAttribute::Subtype, MediaGuid::H264},
        {MediaAttribute::AvgBitrate, video_bitrate(width, height)},
        {MediaAttribute::FrameSize, pack_pair(width, height)},
        {MediaAttribute::FrameRate, pack_pair(frames_per_second, 1)},
        {MediaAttribute::InterlaceMode, progressive},
        {MediaAttribute::PixelAspectRatio, pack_pair(1, 1)},
    };
}

std::vector<MediaAttributeRow> video_input_type(std::uint32_t width, std::uint32_t height) {
    return {
        {MediaAttribute::MajorType, MediaGuid::Video},
        {MediaAttribute::Subtype, MediaGuid::Rgb32},
        {MediaAttribute::FrameSize, pack_pair(width, height)},
        {MediaAttribute::FrameRate, pack_pair(frames_per_second, 1)},
        {MediaAttribute::InterlaceMode, progressive},
        {MediaAttribute::PixelAspectRatio, pack_pair(1, 1)},
        // Positive: the first row in memory is the top row. Both callers pass widths
        // far below 2^30, so width × 4 stays in range.
        {MediaAttribute::DefaultStride, std::uint32_t(width * 4)},
    };
}

std::vector<MediaAttributeRow> audio_output_type(AudioFormat format) {
    return {
        {MediaAttribute::MajorType, MediaGuid::Audio},
        {MediaAttribute::Subtype, MediaGuid::Aac},
        {MediaAttribute::AudioSamplesPerSecond, format.sample_rate},
        {MediaAttribute::AudioNumChannels, std::uint32_t(format.channels)},
        {MediaAttribute::AudioBitsPerSample, pcm_bits},
        {MediaAttribute::AudioAvgBytesPerSecond, aac_bytes_per_second},
    };
}

std::vector<MediaAttributeRow> audio_input_type(AudioFormat format) {
    // Two bytes per 16-bit sample. For stereo at 48000 Hz: block 4, average 192,000 bytes per
    // second.
    const std::uint32_t block = std::uint32_t(format.channels) * 2;
    return {
        {MediaAttribute::MajorType, MediaGuid::Audio},
        {MediaAttribute::Subtype, MediaGuid::Pcm},
        {MediaAttribute::AudioSamplesPerSecond, format.sample_rate},
        {MediaAttribute::AudioNumChannels, std::uint32_t(format.channels)},
        {MediaAttribute::AudioBitsPerSample, pcm_bits},
        {MediaAttribute::AudioBlockAlignment, block},
        {MediaAttribute::AudioAvgBytesPerSecond, format.sample_rate * block},
    };
}

Status apply_media_type(std::span<const MediaAttributeRow> rows, MediaTypeSetter& setter) {
    for (const MediaAttributeRow& row : rows) {
        // The lambda's value type picks the setter; pack_pair results are uint64 and so go through
        // set_uint64.
        Status set = std::visit(
            [&](auto value) -> Status {
                using T = decltype(value);
                if constexpr (std::is_same_v<T, MediaGuid>) return setter.set_guid(row.attribute, value);
                else if constexpr (std::is_same_v<T, std::uint32_t>) return setter.set_uint32(row.attribute, value);
                else return setter.set_uint64(row.attribute, value);
            },
            row.value);
        // Rows set before a failure stay set on the setter.
        if (!set) return set;
    }
    return {};
}
