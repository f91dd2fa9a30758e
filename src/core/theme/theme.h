#pragma once
// The two colour schemes, the choice between them and the title-bar theme.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/base/handles.h"
#include "core/registry/registry_value.h"

// Eleven 32-bit words: ten COLORREF colours (0x00BBGGRR) and the light flag. A
// window copies the whole record when it is created.
struct Palette {
    std::uint32_t background;
    std::uint32_t panel;
    std::uint32_t control;
    std::uint32_t border;
    std::uint32_t text;
    std::uint32_t text_dim;
    std::uint32_t text_hint;
    std::uint32_t accent;
    std::uint32_t accent_text;
    std::uint32_t track;
    std::uint32_t is_light;  // 0 dark, 1 light
    friend bool operator==(const Palette&, const Palette&) = default;
};
static_assert(sizeof(Palette) == 44);

inline constexpr Palette dark_palette{0x001C1A18, 0x00201E1C, 0x00282522, 0x003B3733, 0x00E4E0DB, 0x00938C84,
                                      0x00857D76, 0x00FAA560, 0x00151311, 0x00343128, 0};
inline constexpr Palette light_palette{0x00F1F4F6, 0x00FBFCFD, 0x00E4E9EC, 0x00C9D0D6, 0x001E2123, 0x0061696F,
                                       0x007C848A, 0x00EB6325, 0x00FFFFFF, 0x00D1D8DD, 1};

// The choice of current_palette. theme_env: ZANDROVAL_THEME as UTF-16 (nullopt when
// unset); exactly "dark" or "light" decides. Otherwise the AppsUseLightTheme value
// (nullopt when the key or value could not be read): a 4-byte REG_DWORD
// (little-endian) or REG_DWORD_BIG_ENDIAN, nonzero light; anything else dark.
Palette choose_palette(const std::optional<std::u16string>& theme_env,
                       const std::optional<RegistryValue>& apps_use_light_theme);
// The two halves of that choice: the variable alone (nullopt: it does not decide),
// and the registry value alone.
std::optional<Palette> palette_from_theme_variable(const std::optional<std::u16string>& value);
Palette palette_from_apps_use_light_theme(const std::optional<RegistryValue>& value);

// One DWM window attribute with its 4-byte value.
struct TitleBarAttribute {
    std::uint32_t attribute;
    std::uint32_t value;
    friend bool operator==(const TitleBarAttribute&, const TitleBarAttribute&) = default;
};
// What apply_title_bar_theme sets, in order: DWMWA_USE_IMMERSIVE_DARK_MODE (20) to 1
// unless is_light, then DWMWA_CAPTION_COLOR (35) to the caption colour.
std::array<TitleBarAttribute, 2> title_bar_attributes(std::uint32_t caption_colour, bool is_light);

// --- Windows ---

Palette current_palette();
// DWM dark-mode flag (1 unless is_light) and caption colour; failures are ignored.
void apply_title_bar_theme(WindowHandle window, std::uint32_t caption_colour, bool is_light);
