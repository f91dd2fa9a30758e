#pragma once
// Diagnostic lines on standard error: plain lines, no levels or timestamps.
// Each line is written with one call so lines of different threads never mix.
#include <string_view>

#include <fmt/format.h>

void write_stderr_line(std::string_view line);

template <class... Args>
void eprintln(fmt::format_string<Args...> format, Args&&... args) {
    write_stderr_line(fmt::format(format, std::forward<Args>(args)...));
}
