/*
 * Builds the Run-value data and switches autostart on or off through an AutostartStore, whose
 * operations can be replaced. Turning it off deletes the value and treats only a Win32 "file not
 * found" as success. Turning it on asks the store for the executable path, then writes that path
 * quoted.
 */
#include "shell/autostart/autostart.h"

namespace {

// The registry type numbers that autostart_value_counts accepts as on.
constexpr std::uint32_t reg_sz = 1, reg_expand_sz = 2, reg_multi_sz = 7;
// The Win32 code a delete returns when the value is already missing.
constexpr std::uint32_t error_file_not_found = 2;

// Little-endian, low byte first: u'"' (0x22) gives 0x22, 0x00.
void append_unit(std::vector<std::uint8_t>& bytes, char16_t unit) {
    bytes.push_back(std::uint8_t(unit & 0xFF));
    bytes.push_back(std::uint8_t(unit >> 8));
}

}  // namespace

bool autostart_value_counts(std::uint32_t type) {
    return type == reg_sz || type == reg_expand_sz || type == reg_multi_sz;
}

std::vector<std::uint8_t> run_value_bytes(std::u16string_view executable_path) {
    std::vector<std::uint8_t> bytes;
    // The path plus two quotes and a terminator is 3 extra units of 2 bytes each, so a 10-unit
    // path gives 26 bytes.
    bytes.reserve((executable_path.size() + 3) * 2);
    append_unit(bytes, u'"');
    for (char16_t unit : executable_path) append_unit(bytes, unit);
    append_unit(bytes, u'"');
    append_unit(bytes, u'\0');
    return bytes;
}

Status set_autostart(bool on, const AutostartStore& store) {
    if (!on) {
        Status deleted = store.delete_value();
        // Only a Win32 code of 2 passes; any other code, or any other code kind, is returned
        // unchanged.
        if (!deleted && deleted.error().code_kind == ErrorCodeKind::Win32 &&
            deleted.error().code == error_file_not_found)
            return {};
        return deleted;
    }
    Result<std::u16string> path = store.executable_path();
    // A failed path lookup returns before anything is written.
    if (!path) return fail(std::move(path).error());
    return store.write_value(run_value_bytes(*path));
}
