/*
 * The platform-free part of the PrtScn takeover: it decodes the registry value's bytes, chooses
 * between takeover and give-back, and runs the ordered steps of each over injected PrintScreenOps.
 * The settings switch and tray menu both decide through printscreen_choice, and
 * act_on_printscreen_choice runs whichever callback that choice names.
 */
#include "shell/printscreen/printscreen.h"

bool snipping_owns_value(std::uint32_t type, std::span<const std::uint8_t> bytes) {
    // Any length other than four bytes counts as owned by Snipping Tool, whatever the type.
    if (bytes.size() != 4) return true;
    std::uint32_t number = 0;
    // Bytes {1,0,0,0} as REG_DWORD read 1, and bytes {0,0,0,1} as REG_DWORD_BIG_ENDIAN also read
    // 1; any other type counts as owned.
    if (type == reg_dword)
        number = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
                 std::uint32_t(bytes[3]) << 24;
    else if (type == reg_dword_big_endian)
        number = std::uint32_t(bytes[3]) | std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[1]) << 16 |
                 std::uint32_t(bytes[0]) << 24;
    else return true;
    return number != 0;
}

PrintScreenChoice printscreen_choice(bool held, bool snipping_owns) {
    // Holding the key always offers the give-back; the registry only matters when the key is not
    // held.
    if (held) return PrintScreenChoice::give_back;
    return snipping_owns ? PrintScreenChoice::take_over : PrintScreenChoice::give_back;
}

bool act_on_printscreen_choice(bool held, bool snipping_owns, const std::function<bool()>& take_over,
                               const std::function<void()>& give_back) {
    // A give-back cannot fail from here, so only the takeover's own result can make this false.
    if (printscreen_choice(held, snipping_owns) == PrintScreenChoice::take_over) return take_over();
    give_back();
    return true;
}

bool take_over_printscreen(const PrintScreenOps& ops) {
    (void)ops.set_snipping(false);
    // Registering a hotkey this thread already holds fails; releasing it first
    // makes a takeover while holding the key a quick success.
    ops.unregister_hotkey();
    // At most printscreen_attempts registrations; success returns at once, and each failure
    // pauses, including the last.
    for (int attempt = 0; attempt < printscreen_attempts; ++attempt) {
        if (ops.register_hotkey()) return true;
        ops.sleep(printscreen_retry_pause);
    }
    return false;
}

void give_back_printscreen(const PrintScreenOps& ops) {
    ops.unregister_hotkey();
    (void)ops.set_snipping(true);
}
