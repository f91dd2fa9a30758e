#include "recording/audio/channel_mix.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct Weight {
    std::uint32_t position;
    float left;
    float right;
};

constexpr float side = 0.7071f;

constexpr std::array<Weight, 10> weights{{
    {speaker_front_left, 1.0f, 0.0f},
    {speaker_front_right, 0.0f, 1.0f},
    {speaker_front_center, side, side},
    {speaker_back_center, side, side},
    {speaker_back_left, side, 0.0f},
    {speaker_side_left, side, 0.0f},
    {speaker_front_left_of_center, side, 0.0f},
    {speaker_back_right, 0.0f, side},
    {speaker_front_right_of_center, 0.0f, side},
    {speaker_side_right, 0.0f, side},
}};

Weight weight_of(std::uint32_t position) {
    for (const Weight& w : weights)
        if (w.position == position) return w;
    return {position, 0.0f, 0.0f};
}

}  // namespace

std::vector<float> stereo_fold_weights(std::uint32_t channel_mask, std::size_t channels) {
    // Mono and stereo keep the plain map, sample for sample.
    if (channel_mask == 0 || channels <= 2) return {};
    std::vector<float> out(channels * 2, 0.0f);
    std::uint32_t rest = channel_mask;
    for (std::size_t c = 0; c < channels && rest != 0; ++c) {
        const std::uint32_t position = rest & (~rest + 1);  // lowest set bit
        rest &= rest - 1;
        const Weight w = weight_of(position);
        out[2 * c] = w.left;
        out[2 * c + 1] = w.right;
    }
    return out;
}

FoldLimiter make_fold_limiter(std::uint32_t rate) {
    if (rate == 0) return FoldLimiter{};
    return FoldLimiter{.gain = 1.0, .keep = std::exp(-1.0 / (fold_limiter_recovery_seconds * double(rate)))};
}

void limit_folded(FoldLimiter& limiter, std::span<float> stereo) {
    double gain = limiter.gain;
    for (std::size_t n = 0; n + 1 < stereo.size(); n += 2) {
        gain = 1.0 - (1.0 - gain) * limiter.keep;
        const double peak = std::max(std::fabs(double(stereo[n])), std::fabs(double(stereo[n + 1])));
        // The frame is known before it leaves, so the drop lands on the frame that
        // needs it, never after it: nothing overshoots.
        if (std::isfinite(peak) && peak * gain > 1.0) gain = 1.0 / peak;
        if (gain == 1.0) continue;
        // The product rounds to within an ulp of 1.0 at most; the clamp keeps that ulp out.
        for (std::size_t c = 0; c < 2; ++c)
            stereo[n + c] = std::clamp(float(double(stereo[n + c]) * gain), -1.0f, 1.0f);
    }
    limiter.gain = gain;
}
