#pragma once
// The media types the MP4 writer gives the sink writer, held as data: one row per
// attribute, in the order they are set. The Windows side maps the attribute and
// GUID names to the platform's GUIDs and sets each row with SetGUID, SetUINT32 or
// SetUINT64 by the value's kind.
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "core/base/error.h"
#include "recording/mp4/audio_format.h"

// The media-type attributes the writer sets (MF_MT_...).
enum class MediaAttribute : std::uint8_t {
    MajorType,
    Subtype,
    AvgBitrate,
    FrameSize,
    FrameRate,
    InterlaceMode,
    PixelAspectRatio,
    DefaultStride,
    AudioSamplesPerSecond,
    AudioNumChannels,
    AudioBitsPerSample,
    AudioBlockAlignment,
    AudioAvgBytesPerSecond,
};

// The GUID values those attributes take (major types and sub-types).
enum class MediaGuid : std::uint8_t {
    Video,  // MFMediaType_Video
    Audio,  // MFMediaType_Audio
    H264,   // MFVideoFormat_H264
    Rgb32,  // MFVideoFormat_RGB32: blue, green, red, unused per pixel
    Aac,    // MFAudioFormat_AAC
    Pcm,    // MFAudioFormat_PCM: interleaved little-endian signed 16-bit
};

// The value's alternative decides the setter: SetGUID, SetUINT32 or SetUINT64.
using MediaAttributeValue = std::variant<MediaGuid, std::uint32_t, std::uint64_t>;

struct MediaAttributeRow {
    MediaAttribute attribute;
    MediaAttributeValue value;
    friend bool operator==(const MediaAttributeRow&, const MediaAttributeRow&) = default;
};

// The H.264 stream's average bitrate in bits per second: width × height × 30 × 0.15
// in single precision, saturated to 32 bits, then kept within 1,500,000..40,000,000.
std::uint32_t video_bitrate(std::uint32_t width, std::uint32_t height);

// A 64-bit attribute made of two 32-bit halves (frame size, frame rate, aspect ratio).
constexpr std::uint64_t pack_pair(std::uint32_t high, std::uint32_t low) { return (std::uint64_t(high) << 32) | low; }

// H.264 output: 30/1 frames per second, progressive, square pixels.
std::vector<MediaAttributeRow> video_output_type(std::uint32_t width, std::uint32_t height);
// RGB32 input, top row first (stride width × 4).
std::vector<MediaAttributeRow> video_input_type(std::uint32_t width, std::uint32_t height);
// AAC output at 160 kbit/s whatever the rate.
std::vector<MediaAttributeRow> audio_output_type(AudioFormat format);
// 16-bit PCM input.
std::vector<MediaAttributeRow> audio_input_type(AudioFormat format);

// Where a media type's rows go: the Windows side wraps an IMFMediaType, tests record.
class MediaTypeSetter {
public:
    virtual Status set_guid(MediaAttribute attribute, MediaGuid value) = 0;
    virtual Status set_uint32(MediaAttribute attribute, std::uint32_t value) = 0;
    virtual Status set_uint64(MediaAttribute attribute, std::uint64_t value) = 0;

protected:
    ~MediaTypeSetter() = default;
};

// Sets the rows in order; the first failure ends it and is returned unchanged.
Status apply_media_type(std::span<const MediaAttributeRow> rows, MediaTypeSetter& setter);
