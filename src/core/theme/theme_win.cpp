/*
 * Reads the two theme inputs from the running system and sets title-bar attributes through DWM.
 * current_palette hands the environment variable and the registry value to the decoding in
 * theme.cpp, in the same order as choose_palette. apply_title_bar_theme sends each pair from
 * title_bar_attributes in turn and carries on past any failure.
 */
#include "core/theme/theme.h"

#include <windows.h>
#include <dwmapi.h>
#include <oleauto.h>

#include "core/base/dpi_win.h"
#include "core/base/winapi.h"
#include "core/base/winapi_handles.h"
#include "core/registry/registry.h"

namespace {

std::optional<std::u16string> environment_variable(const wchar_t* name) {
    std::wstring value(64, L'\0');
    for (;;) {
        // Cleared first so that a zero return can be told apart: only ERROR_ENVVAR_NOT_FOUND means
        // unset, and any other zero gives an empty string, which palette_from_theme_variable does
        // not accept.
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(name, value.data(), DWORD(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::u16string();
        }
        // A return below the buffer size is the character count without the terminator, for
        // example 5 for "light" in the 64-character buffer.
        if (length < value.size()) {
            value.resize(length);
            return to_u16(value);
        }
        // The loop retries with the reported size; if the value grew in between, it simply goes
        // round again.
        value.resize(length);  // too small: length includes the terminator
    }
}

std::optional<RegistryValue> apps_use_light_theme() {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", 0,
                      KEY_READ, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    const RegistryKey key(opened);  // closed on every path from here
    auto value = read_registry_value(key.get(), "AppsUseLightTheme");
    if (!value) return std::nullopt;
    return std::move(*value);
}

}  // namespace

// The registry key is opened only when the variable does not decide, because the second call is
// reached only then.
Palette current_palette() {
    if (auto forced = palette_from_theme_variable(environment_variable(L"ZANDROVAL_THEME"))) return *forced;
    return palette_from_apps_use_light_theme(apps_use_light_theme());
}

void apply_title_bar_theme(WindowHandle window, std::uint32_t caption_colour, bool is_light) {
    // From the system folder's dwmapi; without it the title bar keeps the system's look.
    using SetAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    // The function-local static resolves the function once; when that fails, every later call
    // returns at once.
    static const auto set_attribute = system_function<SetAttributeFn>(L"dwmapi.dll", "DwmSetWindowAttribute");
    if (set_attribute == nullptr) return;
    for (const TitleBarAttribute& attribute : title_bar_attributes(caption_colour, is_light)) {
        const DWORD value = attribute.value;
        if (FAILED(set_attribute(to_hwnd(window), attribute.attribute, &value, sizeof value))) {
            // Ignored: the title bar keeps the system's look. Drop any error object.
            IErrorInfo* info = nullptr;
            if (GetErrorInfo(0, &info) == S_OK && info != nullptr) info->Release();
        }
    }
}
