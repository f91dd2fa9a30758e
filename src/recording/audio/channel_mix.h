#pragma once
// How the channels of a surround mix fold into stereo: every channel takes the
// speaker position of the mask's set bit of its index (in bit order) and adds to
// left and right by the weight of that position. Centres go to both sides at
// 0.7071, the left-hand surrounds to the left at 0.7071, the right-hand ones to
// the right; the LFE channel, the top positions and channels beyond the mask are
// left out. The sum is not normalised: the 16-bit conversion clamps it.
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr std::uint32_t speaker_front_left = 0x1;
inline constexpr std::uint32_t speaker_front_right = 0x2;
inline constexpr std::uint32_t speaker_front_center = 0x4;
inline constexpr std::uint32_t speaker_low_frequency = 0x8;
inline constexpr std::uint32_t speaker_back_left = 0x10;
inline constexpr std::uint32_t speaker_back_right = 0x20;
inline constexpr std::uint32_t speaker_front_left_of_center = 0x40;
inline constexpr std::uint32_t speaker_front_right_of_center = 0x80;
inline constexpr std::uint32_t speaker_back_center = 0x100;
inline constexpr std::uint32_t speaker_side_left = 0x200;
inline constexpr std::uint32_t speaker_side_right = 0x400;

// The weights of a mix of `channels` channels with this mask into left and right:
// 2 per input channel (left, then right), or none when the channel map of the
// resampler applies instead (a mask of 0, mono or stereo).
std::vector<float> stereo_fold_weights(std::uint32_t channel_mask, std::size_t channels);
