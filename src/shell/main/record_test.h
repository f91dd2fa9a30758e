#pragma once
// The developer command "--record-test [seconds]": a short recording of a 640 x 480
// region at the top-left of the primary monitor, stopped from a timer thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

// The seconds operand, read like the number of "--pick"; missing, empty or
// unreadable gives 4.
std::uint64_t record_test_seconds(std::span<const std::string> operands);

// Sleeps for the seconds in chunks the platform's sleep can take (any count of
// seconds, none overflowing it), then calls stop.
void stop_recording_later(std::uint64_t seconds, const std::function<void(std::chrono::milliseconds)>& sleep,
                          const std::function<void()>& stop);
