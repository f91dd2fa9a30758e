#pragma once
// The capture clock: the performance counter's ticks as 100-nanosecond time spans,
// the time base of a captured frame's SystemRelativeTime, so that the recorder can
// tell how long the screen has been still.
#include <cstdint>

// counter ticks at frequency ticks per second, in 100-ns units, rounded down. Whole
// seconds and the remainder are converted apart, so nothing overflows for any
// frequency below 922 GHz while the result itself fits; a frequency of 0 or less
// gives 0.
std::int64_t time_span_from_counter(std::int64_t counter, std::int64_t frequency);
