/*
 * Implements autostart on Windows over HKEY_CURRENT_USER's Run key. autostart_enabled opens the
 * key for reading and judges the value by its type alone. set_autostart opens the key for setting
 * values. It then wraps the registry write and delete in lambdas that use the opened key, and
 * hands them to the portable set_autostart, which picks between them.
 */
#include "shell/autostart/autostart.h"

#include "core/base/winapi.h"
#include "core/registry/registry.h"

namespace {

constexpr wchar_t run_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t run_value[] = L"Zandroval";

// The running executable's full path as its exact UTF-16 units; the buffer grows
// until the path fits (long paths exceed MAX_PATH).
Result<std::u16string> executable_path() {
    // Starts at MAX_PATH units and doubles from there.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0) return fail(last_win32_error());
        // A truncated path returns the full buffer size, so only a length below the size means the
        // path is complete.
        if (length < buffer.size()) return to_u16(std::wstring_view(buffer.data(), length));
        // Sizes run 260, 520 … 33280; once the buffer reaches 32768 units or more and the path
        // still does not fit, the loop gives up.
        if (buffer.size() >= 32768) return fail(win32_error(ERROR_INSUFFICIENT_BUFFER));
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

bool autostart_enabled() {
    HKEY raw = nullptr;
    // A Run key that cannot be opened reads as off rather than as an error.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, run_key, 0, KEY_READ, &raw) != ERROR_SUCCESS) return false;
    RegistryKey key(raw);
    auto value = read_registry_value(key.get(), "Zandroval");
    // A missing value, or one of any non-string type, reads as off.
    return value && autostart_value_counts(value->type);
}

Status set_autostart(bool on) {
    HKEY raw = nullptr;
    LSTATUS opened = RegOpenKeyExW(HKEY_CURRENT_USER, run_key, 0, KEY_SET_VALUE, &raw);
    // The open failure is returned with its Win32 code.
    if (opened != ERROR_SUCCESS) return fail(win32_error(DWORD(opened)));
    RegistryKey key(raw);
    AutostartStore store{
        .executable_path = executable_path,
        .write_value = [&](std::span<const std::uint8_t> bytes) -> Status {
            LSTATUS written = RegSetValueExW(key.get(), run_value, 0, REG_SZ, bytes.data(), DWORD(bytes.size()));
            if (written != ERROR_SUCCESS) return fail(win32_error(DWORD(written)));
            return {};
        },
        .delete_value = [&]() -> Status {
            LSTATUS deleted = RegDeleteValueW(key.get(), run_value);
            if (deleted != ERROR_SUCCESS) return fail(win32_error(DWORD(deleted)));
            return {};
        },
    };
    // The portable function chooses between write and delete and handles an already-missing value.
    return set_autostart(on, store);
}
