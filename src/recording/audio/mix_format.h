#pragma once
// The audio engine's mix format, read from the fields of its WAVEFORMATEX (and,
// for WAVE_FORMAT_EXTENSIBLE, of the extension) into what the recording needs:
// rate, channels and their speaker positions, and how a sample is stored. The
// engine promises no particular format: float and integer PCM are read, anything
// else is refused.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

// A GUID field by field, as the platform lays it out.
struct FormatGuid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend bool operator==(const FormatGuid&, const FormatGuid&) = default;
};

// The sub-type of a wave format tag: {tag-0000-0010-8000-00aa00389b71}.
FormatGuid wave_sub_type(std::uint16_t tag);

inline constexpr std::uint16_t wave_format_pcm = 0x0001;
inline constexpr std::uint16_t wave_format_ieee_float = 0x0003;
inline constexpr std::uint16_t wave_format_extensible = 0xFFFE;

// The fields as the platform hands them out, copied without judgement.
struct WaveFormatFields {
    std::uint16_t format_tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samples_per_sec = 0;
    std::uint16_t block_align = 0;
    std::uint16_t bits_per_sample = 0;
    // Present only for WAVE_FORMAT_EXTENSIBLE with an extension of at least 22 bytes.
    struct Extension {
        std::uint16_t valid_bits_per_sample = 0;
        std::uint32_t channel_mask = 0;
        FormatGuid sub_format;
    };
    std::optional<Extension> extension;
};

// How one sample is stored: 32-bit float, or little-endian signed integers of 16,
// 24 (packed) or 32 bits. Integer samples fill their container from the top.
enum class SampleType : std::uint8_t { Float32, Int16, Int24, Int32 };

// The device's mix format, as the audio probe and the capture stream read it.
struct DeviceMixFormat {
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    // The speaker positions of the channels in bit order; 0 when the format names none.
    std::uint32_t channel_mask = 0;
    SampleType sample = SampleType::Float32;
    // Bytes per frame.
    std::uint16_t block_align = 0;

    friend bool operator==(const DeviceMixFormat&, const DeviceMixFormat&) = default;
};

// Why a mix format cannot be recorded.
struct MixFormatRefusal {
    // The format tag ("0x0055") or the sub-type's first word ("0x00000002") of a
    // sample format the recording cannot read; empty when the format is readable
    // but has a rate or a channel count of 0 (nothing to say then).
    std::string unsupported;

    friend bool operator==(const MixFormatRefusal&, const MixFormatRefusal&) = default;
};

std::expected<DeviceMixFormat, MixFormatRefusal> read_mix_format(const WaveFormatFields& fields);

// "audio: device format {} not supported, recording without sound".
std::string unsupported_format_line(const std::string& format);
