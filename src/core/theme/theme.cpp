/*
 * Turns the two theme inputs into a Palette. The environment text is tried first, and only when it
 * is neither "dark" nor "light" is the four-byte registry value decoded. Every missing or
 * malformed value falls back to dark.
 */
#include "core/theme/theme.h"

std::optional<Palette> palette_from_theme_variable(const std::optional<std::u16string>& value) {
    if (value == u"dark") return dark_palette;
    if (value == u"light") return light_palette;
    return std::nullopt;
}

Palette palette_from_apps_use_light_theme(const std::optional<RegistryValue>& value) {
    // A missing value, or one that is not exactly four bytes long, gives dark before its type is
    // looked at.
    if (!value || value->bytes.size() != 4) return dark_palette;
    const auto& b = value->bytes;
    std::uint32_t number = 0;
    if (value->type == 4)  // REG_DWORD: little-endian
        number = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    else if (value->type == 5)  // REG_DWORD_BIG_ENDIAN
        number = std::uint32_t(b[3]) | std::uint32_t(b[2]) << 8 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[0]) << 24;
    else return dark_palette;
    // Any nonzero number counts as light: the bytes 01 00 00 00 give 1 as type 4 and 0x01000000 as
    // type 5, so both are light.
    return number != 0 ? light_palette : dark_palette;
}

Palette choose_palette(const std::optional<std::u16string>& theme_env,
                       const std::optional<RegistryValue>& apps_use_light_theme) {
    if (auto forced = palette_from_theme_variable(theme_env)) return *forced;
    return palette_from_apps_use_light_theme(apps_use_light_theme);
}

std::array<TitleBarAttribute, 2> title_bar_attributes(std::uint32_t caption_colour, bool is_light) {
    return {TitleBarAttribute{20, is_light ? 0u : 1u}, TitleBarAttribute{35, caption_colour}};
}
