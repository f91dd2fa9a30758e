#include "recording/record/capture_clock.h"

std::int64_t time_span_from_counter(std::int64_t counter, std::int64_t frequency) {
    constexpr std::int64_t units_per_second = 10'000'000;
    if (frequency <= 0) return 0;
    // counter x 10^7 would overflow after about 10 days at a 10 MHz counter.
    const std::int64_t seconds = counter / frequency;
    const std::int64_t rest = counter % frequency;
    return seconds * units_per_second + rest * units_per_second / frequency;
}
