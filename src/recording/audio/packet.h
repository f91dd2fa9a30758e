#pragma once
// One captured packet of the audio device turned into an audio block.
#include <cstdint>

#include "recording/audio/channel.h"

// The parts of the device's mix format that a packet's bytes depend on.
struct PacketFormat {
    std::uint16_t channels = 0;
    std::uint16_t block_align = 0;  // bytes per frame
    std::uint16_t bits_per_sample = 0;
};

// The packet flag of a packet that holds silence whatever its bytes say.
inline constexpr std::uint32_t packet_flag_silent = 0x2;

// frames x channels floats. Silent packets, null data and depths other than 16
// and 32 bits give zeros of full length. 16-bit samples v become v x 2^-15; 32-bit
// samples are taken as floats unchanged. Never reads more than frames x block_align
// bytes: a format whose frames are shorter than its samples leaves the rest zero.
AudioBlock convert_packet(const std::uint8_t* data, std::uint32_t frames, std::uint32_t flags,
                          const PacketFormat& format);
