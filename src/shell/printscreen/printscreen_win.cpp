/*
 * Binds the PrtScn takeover to Windows: hotkey 2 is registered for the calling thread, and the
 * per-user value PrintScreenKeyForSnippingEnabled sits under HKCU Control Panel\Keyboard.
 * platform_ops hands these calls to the portable takeover and give-back steps. The public wrappers
 * then publish the resulting PrtScn state through held.h, where the tray tooltip listens.
 */
#include "shell/printscreen/printscreen.h"

#include "core/base/winapi.h"
#include "core/registry/registry.h"
#include "shell/printscreen/held.h"

namespace {

constexpr wchar_t keyboard_key[] = L"Control Panel\\Keyboard";
constexpr char snipping_value[] = "PrintScreenKeyForSnippingEnabled";
// Hotkey 1 is the Ctrl+Alt+S active-window hotkey, so PrtScn uses id 2 on the same thread.
constexpr int printscreen_hotkey_id = 2;

// The failure reason from registration is dropped here, because the retry loop only needs to know
// whether the key is now held.
PrintScreenOps platform_ops() {
    return {
        .set_snipping = [](bool snipping) { return set_snipping_printscreen(snipping); },
        .register_hotkey = [] { return bool(register_printscreen_hotkey()); },
        .unregister_hotkey = [] { UnregisterHotKey(nullptr, printscreen_hotkey_id); },
        .sleep = [](std::chrono::milliseconds pause) { Sleep(DWORD(pause.count())); },
    };
}

}  // namespace

Status register_printscreen_hotkey() {
    // A null window posts WM_HOTKEY to the calling thread's queue, so only that thread's message
    // loop sees the key.
    if (!RegisterHotKey(nullptr, printscreen_hotkey_id, MOD_NOREPEAT, VK_SNAPSHOT))
        return fail(last_error_as_hresult());
    return {};
}

Status set_snipping_printscreen(bool snipping) {
    HKEY raw = nullptr;
    LSTATUS opened = RegOpenKeyExW(HKEY_CURRENT_USER, keyboard_key, 0, KEY_SET_VALUE, &raw);
    // A failure to open the key is returned with its context and leaves the setting untouched.
    if (opened != ERROR_SUCCESS) return fail(win32_error(DWORD(opened)).context("open HKCU Control Panel\\Keyboard"));
    RegistryKey key(raw);
    // A little-endian REG_DWORD holding 1 or 0, which snipping_owns_value reads back the same way.
    const BYTE data[4] = {BYTE(snipping ? 1 : 0), 0, 0, 0};
    LSTATUS written = RegSetValueExW(key.get(), L"PrintScreenKeyForSnippingEnabled", 0, REG_DWORD, data, sizeof(data));
    if (written != ERROR_SUCCESS)
        return fail(win32_error(DWORD(written)).context("write PrintScreenKeyForSnippingEnabled"));
    // The key is closed before the broadcast, so the write is committed before other programs
    // reread it.
    key.reset();
    // Running programs (Explorer among them) reread the keyboard settings.
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(keyboard_key), SMTO_ABORTIFHUNG,
                        200, nullptr);
    return {};
}

bool snipping_owns_printscreen() {
    HKEY raw = nullptr;
    // When the key cannot be opened, Snipping Tool is assumed to own PrtScn, so the switch offers
    // the takeover.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyboard_key, 0, KEY_READ, &raw) != ERROR_SUCCESS) return true;
    RegistryKey key(raw);
    auto value = read_registry_value(key.get(), snipping_value);
    // A missing value is also treated as owned.
    if (!value) return true;
    return snipping_owns_value(value->type, value->bytes);
}

bool take_over_printscreen() {
    const bool held = take_over_printscreen(platform_ops());
    // The result is published whether or not the takeover succeeded, so a failed takeover also
    // clears the PrtScn flag.
    publish_printscreen_held(held);
    return held;
}

void give_back_printscreen() {
    give_back_printscreen(platform_ops());
    // A give-back always ends with PrtScn marked as not held.
    publish_printscreen_held(false);
}
