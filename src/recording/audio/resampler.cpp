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

    std::size_t i = 0;
    for (;;) {
        i = frame_index(r.pos);
        if (!(r.pos + 1.0 < double(frames))) break;
        const float t = float(r.pos - double(i));
        for (std::size_t j = 0; j < r.out_channels; ++j) {
            const std::size_t k = std::min(j, r.in_channels - 1);
            const float a = r.pending[i * r.in_channels + k];
            const float b = r.pending[(i + 1) * r.in_channels + k];
            output.push_back((b - a) * t + a);
        }
        r.pos += r.step;
    }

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
