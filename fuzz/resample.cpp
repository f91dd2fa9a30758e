// The audio resampler over random steps, channel counts and block splits: it never
// reads outside its input, keeps less than two frames pending, and a stream split
// into blocks gives the output of the joined stream.
#include <cmath>
#include <vector>

#include "input.h"

#include "recording/audio/resampler.h"

namespace {

double take_step(FuzzInput& input) {
    switch (input.take_in(0, 7)) {
    case 0: return 1.0;
    case 1: return 2.0;
    case 2: return 4.0;
    case 3: return 0.459375;
    case 4: return 160.0 / 147.0;
    // Steps the recorder never makes: the resampler must still end at once.
    case 5: {
        const double odd[] = {0.0, -1.0, NAN, INFINITY, 1e300};
        return odd[input.take_in(0, 4)];
    }
    default: return std::ldexp(1.0 + double(input.take<std::uint16_t>()) / 65536.0, int(input.take_in(-10, 12)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const double step = take_step(input);
    const auto in_channels = std::size_t(input.take_in(0, 8));
    const auto out_channels = std::size_t(input.take_in(1, 2));
    const auto blocks = int(input.take_in(1, 8));
    std::vector<std::size_t> lengths;
    for (int b = 0; b < blocks; ++b) lengths.push_back(std::size_t(input.take_in(0, 600)));
    // Samples in [-1, 1) from the rest of the input, repeated.
    std::size_t total = 0;
    for (std::size_t n : lengths) total += n;
    std::vector<float> samples(total, 0.0f);
    const std::string_view rest = input.rest();
    for (std::size_t n = 0; n + 1 < rest.size() && n / 2 < total; n += 2)
        samples[n / 2] = float(std::int16_t(std::uint8_t(rest[n]) | std::uint8_t(rest[n + 1]) << 8)) / 32768.0f;

    const Resampler fresh{
        .pending = {}, .step = step, .pos = 0.0, .in_channels = in_channels, .out_channels = out_channels};
    Resampler joined = fresh;
    const std::vector<float> whole = resample(joined, samples);

    Resampler split = fresh;
    std::vector<float> parts;
    std::size_t at = 0;
    for (std::size_t n : lengths) {
        const std::vector<float> out = resample(split, std::span<const float>(samples.data() + at, n));
        parts.insert(parts.end(), out.begin(), out.end());
        at += n;
        FUZZ_CHECK(out.size() % out_channels == 0);
        FUZZ_CHECK(split.pending.size() < 2 * std::max<std::size_t>(in_channels, 1));
        FUZZ_CHECK(!(split.pos < 0.0));
    }
    // Rounding of the read position may move the last frame into or out of the
    // stream's end; every frame both made agrees.
    const std::size_t common = std::min(whole.size(), parts.size());
    FUZZ_CHECK(std::max(whole.size(), parts.size()) - common <= out_channels);
    for (std::size_t n = 0; n < common; ++n) FUZZ_CHECK(std::fabs(whole[n] - parts[n]) <= 1e-4f);
    return 0;
}
