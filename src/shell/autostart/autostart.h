#pragma once
// "Start with Windows": the value "Zandroval" under the per-user Run key.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"

// A value of these types counts as on, whatever its text: REG_SZ, REG_EXPAND_SZ
// and REG_MULTI_SZ.
bool autostart_value_counts(std::uint32_t type);

// The REG_SZ data: a double quote, the path's exact UTF-16 units, a double quote
// and a terminating zero, each unit little-endian.
std::vector<std::uint8_t> run_value_bytes(std::u16string_view executable_path);

// The writes on an opened Run key, so tests can replace them. Every error keeps
// its platform code.
struct AutostartStore {
    std::function<Result<std::u16string>()> executable_path;
    std::function<Status(std::span<const std::uint8_t>)> write_value;  // REG_SZ
    std::function<Status()> delete_value;
};

// On writes the quoted path; off deletes the value, where only a missing value
// (the system's "file not found") counts as already off.
Status set_autostart(bool on, const AutostartStore& store);

// The platform forms (autostart_win.cpp).
bool autostart_enabled();
Status set_autostart(bool on);
