#pragma once
// The program's monotonic clock in the form its models take the time: nanoseconds
// since the steady clock's epoch.
#include <chrono>

inline std::chrono::nanoseconds monotonic_now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}
