#pragma once
// Registry access for the Windows adapters (_win.cpp only): one value read whole,
// and closing a key unless it is a predefined root.
#include <windows.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <string_view>

#include "core/registry/registry_value.h"

// The value's type and bytes, or the Win32 error code (ERROR_BAD_FILE_TYPE for a
// type above REG_QWORD). The name is UTF-8. The 2048-byte buffer grows for as long
// as the value answers ERROR_MORE_DATA.
std::expected<RegistryValue, DWORD> read_registry_value(HKEY key, std::string_view name);
// RegCloseKey, except for the predefined roots (HKEY_CURRENT_USER and its siblings).
void close_registry_key(HKEY key);

// The read loop over one query call (buffer, size in/out, type out -> Win32 code),
// so it can be driven without the registry.
using RegistryQuery = std::function<DWORD(std::uint8_t* buffer, DWORD* size, DWORD* type)>;
std::expected<RegistryValue, DWORD> read_value_with(const RegistryQuery& query);

// Owns an opened key; closes it with close_registry_key.
class RegistryKey {
public:
    RegistryKey() = default;
    explicit RegistryKey(HKEY key) : key_(key) {}
    RegistryKey(RegistryKey&& other) noexcept : key_(other.release()) {}
    RegistryKey& operator=(RegistryKey&& other) noexcept {
        if (this != &other) {
            reset();
            key_ = other.release();
        }
        return *this;
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey() { reset(); }

    HKEY get() const { return key_; }
    HKEY release() {
        HKEY key = key_;
        key_ = nullptr;
        return key;
    }
    void reset() {
        if (key_ != nullptr) close_registry_key(key_);
        key_ = nullptr;
    }

private:
    HKEY key_ = nullptr;
};
