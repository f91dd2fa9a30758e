#pragma once
// How the channels of a surround mix fold into stereo: every channel takes the
// speaker position of the mask's set bit of its index (in bit order) and adds to
// left and right by the weight of that position. Centres go to both sides at
// 0.7071, the left-hand surrounds to the left at 0.7071, the right-hand ones to
// the right; the LFE channel, the top positions and channels beyond the mask are
// left out. The sum is not normalised, so stereo played on a surround endpoint
// keeps its level; a folded pair passes the peak limiter below instead.
#include <cstddef>
#include <cstdint>
#include <span>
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

// The peak limiter on a folded stereo pair: one gain for both channels. Where a
// folded sample would exceed +-1.0 the gain drops at that frame just enough to
// bring it to 1.0; it then recovers towards 1 with a 200 ms time constant.
struct FoldLimiter {
    // The gain on both channels after the last frame, in (0, 1].
    double gain = 1.0;
    // The share of the gain's distance to 1 that one frame keeps:
    // exp(-1 / (0.2 s x rate)); 0 recovers at once.
    double keep = 0.0;
};

inline constexpr double fold_limiter_recovery_seconds = 0.2;

// A limiter at full gain for output frames at this rate.
FoldLimiter make_fold_limiter(std::uint32_t rate);

// Limits interleaved stereo frames (left, right) in place, in order; a trailing
// odd sample is left alone. A frame without a finite peak does not move the gain.
void limit_folded(FoldLimiter& limiter, std::span<float> stereo);
