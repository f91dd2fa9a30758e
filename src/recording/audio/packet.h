#pragma once
// One captured packet of the audio device turned into an audio block.
#include <cstdint>

#include "recording/audio/channel.h"
#include "recording/audio/mix_format.h"

// The parts of the device's mix format that a packet's bytes depend on.
struct PacketFormat {
    std::uint16_t channels = 0;
    std::uint16_t block_align = 0;  // bytes per frame
    SampleType sample = SampleType::Float32;
};

PacketFormat packet_format(const DeviceMixFormat& format);

// Packet flags: the packet does not follow on from the one before (a glitch or a
// state change); it holds silence whatever its bytes say; its counter position
// is not reliable.
inline constexpr std::uint32_t packet_flag_discontinuity = 0x1;
inline constexpr std::uint32_t packet_flag_silent = 0x2;
inline constexpr std::uint32_t packet_flag_timestamp_error = 0x4;

// frames x channels floats, full scale +-1.0. Silent packets and null data give
// zeros of full length. Floats are copied unchanged; 16-bit samples v become
// v x 2^-15, packed 24-bit ones (sign-extended) v x 2^-23, 32-bit ones v x 2^-31.
// Never reads more than frames x block_align bytes: a format whose frames are
// shorter than its samples leaves the rest zero.
AudioBlock convert_packet(const std::uint8_t* data, std::uint32_t frames, std::uint32_t flags,
                          const PacketFormat& format);
