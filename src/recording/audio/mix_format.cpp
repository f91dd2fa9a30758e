#include "recording/audio/mix_format.h"

#include <fmt/format.h>

namespace {

std::optional<SampleType> integer_sample(std::uint16_t container_bits) {
    switch (container_bits) {
    case 16: return SampleType::Int16;
    case 24: return SampleType::Int24;
    case 32: return SampleType::Int32;
    default: return std::nullopt;
    }
}

std::optional<SampleType> float_sample(std::uint16_t container_bits) {
    if (container_bits == 32) return SampleType::Float32;
    return std::nullopt;
}

}  // namespace

FormatGuid wave_sub_type(std::uint16_t tag) {
    return FormatGuid{tag, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

std::expected<DeviceMixFormat, MixFormatRefusal> read_mix_format(const WaveFormatFields& fields) {
    // The sample type comes from the tag, or from the sub-type when the tag says
    // the format is extensible; wBitsPerSample is the container either way (the
    // valid bits of a wider container sit at its top, so they need no shift).
    std::optional<SampleType> sample;
    std::string name;
    std::uint32_t mask = 0;
    if (fields.format_tag == wave_format_extensible && fields.extension) {
        const FormatGuid& sub = fields.extension->sub_format;
        if (sub == wave_sub_type(wave_format_pcm)) sample = integer_sample(fields.bits_per_sample);
        if (sub == wave_sub_type(wave_format_ieee_float)) sample = float_sample(fields.bits_per_sample);
        name = fmt::format("{:#010x}", sub.data1);
        mask = fields.extension->channel_mask;
    } else {
        if (fields.format_tag == wave_format_pcm) sample = integer_sample(fields.bits_per_sample);
        if (fields.format_tag == wave_format_ieee_float) sample = float_sample(fields.bits_per_sample);
        name = fmt::format("{:#06x}", fields.format_tag);
    }
    if (!sample) return std::unexpected(MixFormatRefusal{std::move(name)});
    // A rate of 0 would give the resampler no step, and no channels no frames.
    if (fields.samples_per_sec == 0 || fields.channels == 0) return std::unexpected(MixFormatRefusal{});
    return DeviceMixFormat{
        .rate = fields.samples_per_sec,
        .channels = fields.channels,
        .channel_mask = mask,
        .sample = *sample,
        .block_align = fields.block_align,
    };
}

std::string unsupported_format_line(const std::string& format) {
    return fmt::format("audio: device format {} not supported, recording without sound", format);
}
