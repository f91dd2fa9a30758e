#pragma once
// The duration form of the diagnostic lines: 41.2877ms, 1.05s, 250µs, 999ns.
#include <chrono>
#include <string>

std::string format_duration(std::chrono::nanoseconds duration);
