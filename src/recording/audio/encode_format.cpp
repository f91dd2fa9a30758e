/*
 * Chooses the encode rate and channel count from a device mix format, formats the line reporting
 * that choice, and builds a resampler between the two.
 */
#include "recording/audio/encode_format.h"

#include <utility>

#include <fmt/format.h>

#include "recording/audio/channel_mix.h"

AudioFormat encode_format_for(DeviceMixFormat device) {
    // 88,200 and 176,400 Hz give 44,100. 96,000 Hz gives 48,000, and so does 22,050 Hz, because
    // 22,050 is no multiple of 44,100.
    const bool cd_family = device.rate % 44'100 == 0 && device.rate % 48'000 != 0;
    return AudioFormat{
        .sample_rate = cd_family ? 44'100u : 48'000u,
        .channels = std::uint16_t(device.channels < 2 ? 1 : 2),
    };
}

std::string audio_format_line(DeviceMixFormat device, AudioFormat encode) {
    return fmt::format("audio: device {} Hz/{} ch -> encode {} Hz/{} ch", device.rate, device.channels,
                       encode.sample_rate, encode.channels);
}

Resampler make_resampler(DeviceMixFormat device, AudioFormat encode) {
    // With a mono encode, or no fold weights, the limiter stays default-constructed.
    std::vector<float> weights =
        encode.channels == 2 ? stereo_fold_weights(device.channel_mask, device.channels) : std::vector<float>{};
    FoldLimiter limiter = weights.empty() ? FoldLimiter{} : make_fold_limiter(encode.sample_rate);
    return Resampler{
        .pending = {},
        .step = double(device.rate) / double(encode.sample_rate),
        .pos = 0.0,
        .in_channels = device.channels,
        .out_channels = encode.channels,
        .weights = std::move(weights),
        .limiter = limiter,
    };
}
