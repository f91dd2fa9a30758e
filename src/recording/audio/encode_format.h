#pragma once
// The recorder's choice of the encode format from the audio device's mix format,
// its diagnostic line, and the resampler between the two.
#include <cstdint>
#include <optional>
#include <string>

#include "recording/audio/audio_format.h"
#include "recording/audio/resampler.h"

// The device's mix format, as the audio probe reads it.
struct DeviceMixFormat {
    std::uint32_t rate;
    std::uint16_t channels;

    friend bool operator==(const DeviceMixFormat&, const DeviceMixFormat&) = default;
};

// A mix format the recording can use: a rate of 0 would give the resampler no
// step and no channels no frames, so a probe that reads one counts as failed.
std::optional<DeviceMixFormat> usable_mix_format(std::uint32_t rate, std::uint16_t channels);

// 44,100 Hz when the device rate is a multiple of 44,100 and not of 48,000, else
// 48,000 Hz; 1 channel when the device has fewer than 2, else 2.
AudioFormat encode_format_for(DeviceMixFormat device);

// "audio: device {} Hz/{} ch -> encode {} Hz/{} ch", without a line feed.
std::string audio_format_line(DeviceMixFormat device, AudioFormat encode);

// A fresh resampler from the device format to the encode format: step = device
// rate / encode rate in 64-bit floating point.
Resampler make_resampler(DeviceMixFormat device, AudioFormat encode);
