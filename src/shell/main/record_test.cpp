#include "shell/main/record_test.h"

#include <algorithm>

#include "shell/main/once.h"

std::uint64_t record_test_seconds(std::span<const std::string> operands) {
    if (operands.empty()) return 4;
    const Result<std::uint64_t> seconds = parse_unsigned_decimal(operands.front());
    return seconds ? *seconds : 4;
}

void stop_recording_later(std::uint64_t seconds, const std::function<void(std::chrono::milliseconds)>& sleep,
                          const std::function<void()>& stop) {
    // Seconds x 1000 would overflow the platform's 32-bit millisecond count (and
    // reach INFINITE) beyond 49 days: sleep a day at a time.
    constexpr std::uint64_t chunk_seconds = 24 * 60 * 60;
    while (seconds > 0) {
        const std::uint64_t now = std::min(seconds, chunk_seconds);
        sleep(std::chrono::milliseconds(now * 1000));
        seconds -= now;
    }
    stop();
}
