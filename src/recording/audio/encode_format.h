#pragma once
// The recorder's choice of the encode format from the audio device's mix format,
// its diagnostic line, and the resampler between the two.
#include <cstdint>
#include <optional>
#include <string>

#include "recording/audio/mix_format.h"
#include "recording/audio/resampler.h"
#include "recording/mp4/audio_format.h"

// 44,100 Hz when the device rate is a multiple of 44,100 and not of 48,000, else
// 48,000 Hz; 1 channel when the device has fewer than 2, else 2.
AudioFormat encode_format_for(DeviceMixFormat device);

// "audio: device {} Hz/{} ch -> encode {} Hz/{} ch", without a line feed.
std::string audio_format_line(DeviceMixFormat device, AudioFormat encode);

// A fresh resampler from the device format to the encode format: step = device
// rate / encode rate in 64-bit floating point; a surround mix with speaker
// positions folds into stereo by their weights, through a limiter at full gain.
Resampler make_resampler(DeviceMixFormat device, AudioFormat encode);
