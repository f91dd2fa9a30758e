/*
 * Pure helpers for the --trim-test command: they parse a seconds operand into 100-ns units, name
 * the trimmed output beside the input and format the probe report line.
 */
#include "shell/main/trim_test.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

std::optional<std::int64_t> trim_test_time(std::string_view operand) {
    // The whole operand must be the number; from_chars knows no leading "+".
    if (operand.starts_with('+') && !operand.substr(1).starts_with('-')) operand.remove_prefix(1);
    if (operand.empty()) return std::nullopt;
    double seconds = 0;
    const auto [end, error] = std::from_chars(operand.data(), operand.data() + operand.size(), seconds);
    if (error != std::errc() || end != operand.data() + operand.size()) return std::nullopt;
    // For example, "2.5" gives 25,000,000 units and "-0.5" gives -5,000,000; from_chars also
    // accepts "inf" and "nan", which the next checks handle.
    const double units = seconds * 10'000'000.0;
    if (std::isnan(units)) return 0;
    constexpr double limit = 9223372036854775807.0;  // rounds up to 2^63
    // Infinities and values past the 64-bit range, such as "1e300", clamp to the ends here and are
    // never cast.
    if (units >= limit) return std::numeric_limits<std::int64_t>::max();
    if (units <= -limit) return std::numeric_limits<std::int64_t>::min();
    // The cast truncates toward zero, so "0.00000005" (0.5 units) gives 0.
    return std::int64_t(units);
}

std::u16string trim_test_output(const std::u16string& path) {
    const std::size_t separator = path.find_last_of(u"\\/");
    const std::size_t dot = path.find_last_of(u'.');
    // A dot counts as an extension only after the last separator: "C:\v.d\clip" keeps its whole
    // name and becomes "C:\v.d\clip.trim.mp4", while "C:\v\clip.mp4" becomes "C:\v\clip.trim.mp4".
    const bool has_extension = dot != std::u16string::npos && (separator == std::u16string::npos || dot > separator);
    return (has_extension ? path.substr(0, dot) : path) + u".trim.mp4";
}

std::string trim_test_probe_line(std::int64_t duration, std::size_t thumbnails) {
    // For example, a duration of 25,000,000 with 3 thumbnails gives "probe: 2.50s, 3 thumbs".
    return fmt::format("probe: {:.2f}s, {} thumbs", double(duration) / 10'000'000.0, thumbnails);
}
