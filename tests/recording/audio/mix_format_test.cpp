/*
 * Checks how a wave format's fields are read into a device mix format, or refused with a printable
 * code. The two helpers build plain and extensible headers. Cases cover accepted float and integer
 * mixes, refused tags and sub-types, and zero rates or channel counts. The refusal code feeds the
 * "not supported" log line.
 */
#include "recording/audio/mix_format.h"

#include <gtest/gtest.h>

namespace {

// Every plain header runs at 48,000 Hz and has no extension. Its block alignment is derived as
// channels × bits / 8, e.g. 2 × 16 / 8 = 4 bytes per frame.
WaveFormatFields plain(std::uint16_t tag, std::uint16_t bits, std::uint16_t channels = 2) {
    return WaveFormatFields{.format_tag = tag,
                            .channels = channels,
                            .samples_per_sec = 48'000,
                            .block_align = std::uint16_t(channels * bits / 8),
                            .bits_per_sample = bits,
                            .extension = std::nullopt};
}

// A WAVEFORMATEXTENSIBLE as the audio engine hands it out: tag 0xFFFE, the
// container size in wBitsPerSample, the valid bits, the speaker mask and the
// sub-type.
WaveFormatFields extensible(FormatGuid sub, std::uint16_t bits, std::uint16_t valid, std::uint16_t channels,
                            std::uint32_t mask) {
    // The extensible header takes its block alignment from the container size `bits`, not from
    // `valid`. Pcm 24 in 32 therefore gets 8 bytes per frame for two channels.
    WaveFormatFields fields = plain(wave_format_extensible, bits, channels);
    fields.extension =
        WaveFormatFields::Extension{.valid_bits_per_sample = valid, .channel_mask = mask, .sub_format = sub};
    return fields;
}

// Sub-types are derived from the plain tags. Refusals of an extensible header print their first
// word as eight hex digits.
const FormatGuid pcm = wave_sub_type(wave_format_pcm);
const FormatGuid ieee_float = wave_sub_type(wave_format_ieee_float);

}  // namespace

TEST(MixFormat, FloatAndIntegerMixesAreRead) {
    struct Case {
        const char* name;
        WaveFormatFields fields;
        SampleType sample;
        std::uint32_t mask;
    };
    const Case cases[] = {
        {"float", plain(wave_format_ieee_float, 32), SampleType::Float32, 0},
        {"pcm 16", plain(wave_format_pcm, 16), SampleType::Int16, 0},
        {"pcm 24", plain(wave_format_pcm, 24), SampleType::Int24, 0},
        {"pcm 32", plain(wave_format_pcm, 32), SampleType::Int32, 0},
        {"extensible float 5.1", extensible(ieee_float, 32, 32, 6, 0x3F), SampleType::Float32, 0x3F},
        {"extensible float 7.1", extensible(ieee_float, 32, 32, 8, 0x63F), SampleType::Float32, 0x63F},
        {"extensible pcm 16", extensible(pcm, 16, 16, 2, 0x3), SampleType::Int16, 0x3},
        {"extensible pcm 20 in 24", extensible(pcm, 24, 20, 2, 0x3), SampleType::Int24, 0x3},
        {"extensible pcm 24 in 32", extensible(pcm, 32, 24, 6, 0x60F), SampleType::Int32, 0x60F},
    };
    for (const Case& c : cases) {
        const auto read = read_mix_format(c.fields);
        ASSERT_TRUE(read.has_value()) << c.name;
        // The expected format copies channels and block alignment from the header. Its channel
        // mask is 0 for plain headers and the given mask for extensible ones. The sample type
        // follows the container size: 24 valid bits in a 32-bit container read as Int32.
        EXPECT_EQ(*read, (DeviceMixFormat{.rate = 48'000,
                                          .channels = c.fields.channels,
                                          .channel_mask = c.mask,
                                          .sample = c.sample,
                                          .block_align = c.fields.block_align}))
            << c.name;
    }
}

TEST(MixFormat, OtherSampleFormatsAreRefusedByTagOrSubTypeFirstWord) {
    // Changing the last byte keeps the first word at 1, yet the case is refused. Matching the
    // first word alone is not enough to be accepted.
    FormatGuid vendor = pcm;  // first word 1, but not the wave family's sub-type
    vendor.data4[7] = 0x00;
    // The tag says extensible but `extension` stays empty, so the header is refused by its tag.
    WaveFormatFields short_extension = plain(wave_format_extensible, 32);  // cbSize below 22
    struct Case {
        const char* name;
        WaveFormatFields fields;
        const char* code;
    };
    // Tag refusals print four lower-case hex digits ("0xfffe"), and sub-type refusals print eight.
    // Pcm 8 and 64-bit float are refused under a tag or sub-type that is otherwise accepted.
    const Case cases[] = {
        {"mpeg layer 3", plain(0x0055, 0), "0x0055"},
        {"pcm 8", plain(wave_format_pcm, 8), "0x0001"},
        {"double", plain(wave_format_ieee_float, 64), "0x0003"},
        {"extensible without its extension", short_extension, "0xfffe"},
        {"extensible pcm 8", extensible(pcm, 8, 8, 2, 0x3), "0x00000001"},
        {"extensible double", extensible(ieee_float, 64, 64, 2, 0x3), "0x00000003"},
        {"extensible digital pass-through", extensible(wave_sub_type(0x0092), 16, 16, 2, 0x3), "0x00000092"},
        {"vendor sub-type", extensible(vendor, 16, 16, 2, 0x3), "0x00000001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_mix_format(c.fields), std::unexpected(MixFormatRefusal{c.code})) << c.name;
    EXPECT_EQ(unsupported_format_line("0x0055"), "audio: device format 0x0055 not supported, recording without sound");
}

TEST(MixFormat, ARateOrChannelCountOfZeroIsRefusedWithNothingToSay) {
    WaveFormatFields no_rate = plain(wave_format_ieee_float, 32);
    no_rate.samples_per_sec = 0;
    WaveFormatFields no_channels = extensible(ieee_float, 32, 32, 0, 0);
    // A zero rate or zero channel count gives a refusal with an empty code, so there is no tag to
    // report.
    EXPECT_EQ(read_mix_format(no_rate), std::unexpected(MixFormatRefusal{}));
    EXPECT_EQ(read_mix_format(no_channels), std::unexpected(MixFormatRefusal{}));
    // Any nonzero rate is read, even 1 Hz mono.
    WaveFormatFields tiny = plain(wave_format_ieee_float, 32, 1);
    tiny.samples_per_sec = 1;
    EXPECT_TRUE(read_mix_format(tiny).has_value());
}
