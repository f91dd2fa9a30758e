#pragma once
// The developer command "--trim-test file [start [end]]": probes a recording and
// trims it into "{stem}.trim.mp4".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// An operand in seconds as 100-ns units: a decimal floating-point number times
// 10,000,000, cut toward zero and clamped to the 64-bit range, NaN giving 0;
// nullopt when it cannot be read.
std::optional<std::int64_t> trim_test_time(std::string_view operand);

// The path with its extension replaced by "trim.mp4" (a name without one gets
// ".trim.mp4").
std::u16string trim_test_output(const std::u16string& path);

// "probe: {:.2}s, {} thumbs".
std::string trim_test_probe_line(std::int64_t duration, std::size_t thumbnails);
