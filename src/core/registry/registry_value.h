#pragma once
// A registry value as the registry adapter reads it, for portable code that decides
// on one (the theme's choice of palette).
#include <cstdint>
#include <vector>

// A registry value as read: its type (REG_NONE 0 .. REG_QWORD 11) and raw bytes.
struct RegistryValue {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};
