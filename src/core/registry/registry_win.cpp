/*
 * Reads a registry value through a query callback that grows its buffer until the value fits, and
 * closes keys except the predefined roots. read_registry_value converts the UTF-8 name to a wide
 * string and wraps RegQueryValueExW for the read loop.
 */
#include "core/registry/registry.h"

#include <algorithm>
#include <vector>

#include "core/base/winapi.h"

std::expected<RegistryValue, DWORD> read_value_with(const RegistryQuery& query) {
    std::vector<std::uint8_t> buffer(2048);
    DWORD size = DWORD(buffer.size());
    DWORD type = 0;
    for (;;) {
        const DWORD result = query(buffer.data(), &size, &type);
        // The retry passes size as the query last set it, which now fits the grown buffer.
        if (result == ERROR_MORE_DATA) {
            // size now holds the length the value needs (it may grow between calls).
            buffer.resize(std::max<std::size_t>(buffer.size(), size));
            continue;
        }
        if (result != ERROR_SUCCESS) return std::unexpected(result);
        break;
    }
    if (type > REG_QWORD) return std::unexpected(DWORD(ERROR_BAD_FILE_TYPE));
    // Trims to the length the query reported; the min keeps a reported size above the buffer from
    // growing it.
    buffer.resize(std::min<std::size_t>(size, buffer.size()));
    return RegistryValue{type, std::move(buffer)};
}

std::expected<RegistryValue, DWORD> read_registry_value(HKEY key, std::string_view name) {
    const std::wstring wide_name = wide_from_utf8(name);
    return read_value_with([&](std::uint8_t* buffer, DWORD* size, DWORD* type) {
        return DWORD(RegQueryValueExW(key, wide_name.c_str(), nullptr, type, buffer, size));
    });
}

void close_registry_key(HKEY key) {
    // The predefined roots are sign-extended 32-bit values: never closed.
    const std::uint64_t value = std::uint64_t(reinterpret_cast<std::uintptr_t>(key));
    // As a 64-bit pointer, HKEY_CURRENT_USER (0x80000001 as a signed 32-bit value) widens to
    // 0xFFFFFFFF80000001, which passes this test.
    if (value >= 0xFFFFFFFF80000000ull) return;
    RegCloseKey(key);  // its result is ignored
}
