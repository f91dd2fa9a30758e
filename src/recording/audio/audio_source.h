#pragma once
// Where a recording's sound comes from, as the record_audio setting chooses it.
#include <cstdint>
#include <string_view>

// Where the recorder's sound comes from. System and Mic are also the endpoint's
// data flow (render 0, capture 1).
enum class AudioSource : std::uint8_t {
    System = 0,  // loopback of the default output device
    Mic = 1,     // the default capture device
    Off = 2,
};

// The record_audio setting: exactly "system" or "mic"; any other text is Off.
AudioSource audio_source_from_setting(std::string_view text);
