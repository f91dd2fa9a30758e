/*
 * Formats a duration in the largest unit it reaches (s, ms, µs, else ns), with the remainder as a
 * fraction without trailing zeros.
 */
#include "core/base/duration.h"

#include <fmt/format.h>

namespace {

// "whole" then, when fraction is not 0, a point and the fraction padded to digits
// with trailing zeros removed.
std::string with_fraction(std::uint64_t whole, std::uint64_t fraction, int digits) {
    std::string out = fmt::format("{}", whole);
    if (fraction != 0) {
        // Zero padding keeps leading zeros: 1'050'000'000 ns gives fraction 050000000, cut to 05,
        // so 1.05s.
        std::string frac = fmt::format("{:0{}}", fraction, digits);
        while (!frac.empty() && frac.back() == '0') frac.pop_back();
        out += '.';
        out += frac;
    }
    return out;
}

}  // namespace

std::string format_duration(std::chrono::nanoseconds duration) {
    auto count = duration.count();
    // A negative duration prints as 0ns.
    std::uint64_t total = count < 0 ? 0 : std::uint64_t(count);
    std::uint64_t seconds = total / 1'000'000'000;
    std::uint64_t nanos = total % 1'000'000'000;
    if (seconds > 0) return with_fraction(seconds, nanos, 9) + "s";
    // 41'287'700 ns gives 41 and 287700, so 41.2877ms.
    if (nanos >= 1'000'000) return with_fraction(nanos / 1'000'000, nanos % 1'000'000, 6) + "ms";
    if (nanos >= 1'000) return with_fraction(nanos / 1'000, nanos % 1'000, 3) + "\u00b5s";
    return fmt::format("{}ns", nanos);
}
