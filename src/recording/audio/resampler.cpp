#include "recording/audio/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// floor(pos) as a frame index: negative gives 0, beyond the range saturates.
std::size_t frame_index(double pos) {
    if (!(pos > 0.0)) return 0;
    constexpr double limit = 18446744073709551616.0;  // 2^64
    if (pos >= limit) return std::numeric_limits<std::size_t>::max();
    return std::size_t(std::floor(pos));
}

// One stereo frame folded from every input channel at read position i + t; the
// channels left out (weight 0 on both sides) are not read.
void fold_frame(const Resampler& r, std::size_t i, float t, std::vector<float>& output) {
    float left = 0.0f;
    float right = 0.0f;
    for (std::size_t k = 0; k < r.in_channels; ++k) {
        const float wl = r.weights[2 * k];
        const float wr = r.weights[2 * k + 1];
        if (wl == 0.0f && wr == 0.0f) continue;
        const float a = r.pending[i * r.in_channels + k];
        const float b = r.pending[(i + 1) * r.in_channels + k];
        const float v = (b - a) * t + a;
        left += wl * v;
        right += wr * v;
    }
    output.push_back(left);
    output.push_back(right);
}

}  // namespace

std::vector<float> resample(Resampler& r, std::span<const float> input) {
    if (r.in_channels == 0 || !std::isfinite(r.step) || !(r.step > 0.0)) {
        r.pending.clear();
        return {};
    }
    r.pending.insert(r.pending.end(), input.begin(), input.end());
    const std::size_t frames = r.pending.size() / r.in_channels;
    std::vector<float> output;
    if (frames < 2) return output;
    const bool folds = r.out_channels == 2 && r.weights.size() == r.in_channels * 2;

    std::size_t i = 0;
    for (;;) {
        i = frame_index(r.pos);
        if (!(r.pos + 1.0 < double(frames))) break;
        const float t = float(r.pos - double(i));
        if (folds) {
            fold_frame(r, i, t, output);
            r.pos += r.step;
            continue;
        }
        for (std::size_t j = 0; j < r.out_channels; ++j) {
            const std::size_t k = std::min(j, r.in_channels - 1);
            const float a = r.pending[i * r.in_channels + k];
            const float b = r.pending[(i + 1) * r.in_channels + k];
            output.push_back((b - a) * t + a);
        }
        r.pos += r.step;
    }
    if (folds) limit_folded(r.limiter, output);

    // With a step above 2 the read position can stop past the last frame (step 4:
    // frame 960 of 959): only the frames that exist are dropped, and the position
    // keeps its distance beyond them, so the next block continues exactly there.
    const std::size_t drop = std::min(i, frames);
    if (drop > 0) {
        r.pending.erase(r.pending.begin(), r.pending.begin() + std::ptrdiff_t(drop * r.in_channels));
        r.pos -= double(drop);
    }
    return output;
}
