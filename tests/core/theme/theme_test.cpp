/*
 * Checks the two palette tables and how choose_palette weighs an optional theme variable against
 * an optional registry value. It also checks the pair of title bar attributes built from a
 * background colour and a light flag. Every input is passed in as a value, so no registry key or
 * environment variable is touched.
 */
#include "core/theme/theme.h"

#include <gtest/gtest.h>

namespace {

// Builds a RegistryValue of any type number from raw bytes.
RegistryValue dword(std::uint32_t type, std::vector<std::uint8_t> bytes) { return {type, std::move(bytes)}; }

TEST(Theme, PaletteTables) {
    EXPECT_EQ(dark_palette.background, 0x001C1A18u);
    EXPECT_EQ(dark_palette.accent, 0x00FAA560u);
    EXPECT_EQ(dark_palette.track, 0x00343128u);
    EXPECT_EQ(dark_palette.is_light, 0u);
    EXPECT_EQ(light_palette.background, 0x00F1F4F6u);
    EXPECT_EQ(light_palette.accent_text, 0x00FFFFFFu);
    EXPECT_EQ(light_palette.track, 0x00D1D8DDu);
    EXPECT_EQ(light_palette.is_light, 1u);
}

TEST(Theme, ChoiceFromVariableAndRegistry) {
    // The type numbers are the Windows ones: 4 is REG_DWORD, 5 REG_DWORD_BIG_ENDIAN, 11 REG_QWORD
    // and 1 REG_SZ.
    const RegistryValue light_dword = dword(4, {1, 0, 0, 0});
    const RegistryValue dark_dword = dword(4, {0, 0, 0, 0});
    const struct {
        const char* name;
        std::optional<std::u16string> env;
        std::optional<RegistryValue> value;
        bool light;
    } cases[] = {
        {"variable light over a dark system", u"light", dark_dword, true},
        {"variable dark over a light system", u"dark", light_dword, false},
        {"capitalised variable is ignored", u"Light", dark_dword, false},
        {"upper-case variable is ignored", u"LIGHT", dark_dword, false},
        {"leading blank is ignored", u" dark", light_dword, true},
        {"empty variable", u"", light_dword, true},
        {"invalid variable", std::u16string(1, char16_t(0xD800)), light_dword, true},
        {"no variable, dword 0", std::nullopt, dark_dword, false},
        {"dword 1", std::nullopt, light_dword, true},
        {"other nonzero dword", std::nullopt, dword(4, {0, 0, 0, 0x80}), true},
        {"big-endian 1", std::nullopt, dword(5, {0, 0, 0, 1}), true},
        {"big-endian 0", std::nullopt, dword(5, {0, 0, 0, 0}), false},
        {"qword", std::nullopt, dword(11, {1, 0, 0, 0, 0, 0, 0, 0}), false},
        {"qword of four bytes", std::nullopt, dword(11, {1, 0, 0, 0}), false},
        {"string", std::nullopt, dword(1, {'1', 0, 0, 0}), false},
        {"three-byte dword", std::nullopt, dword(4, {1, 0, 0}), false},
        {"no key or value", std::nullopt, std::nullopt, false},
    };
    // Only the exact texts "light" and "dark" override the registry. An empty, capitalised,
    // space-led or ill-formed variable (a lone surrogate) falls through to the value. A missing
    // value or one of a rejected shape means dark.
    for (const auto& c : cases) {
        EXPECT_EQ(choose_palette(c.env, c.value), c.light ? light_palette : dark_palette) << c.name;
    }
}

TEST(Theme, TitleBarAttributes) {
    const auto dark = title_bar_attributes(dark_palette.background, false);
    // The first attribute carries 1 for a dark window and 0 for a light one. The second carries
    // the background colour unchanged.
    EXPECT_EQ(dark[0], (TitleBarAttribute{20, 1}));
    EXPECT_EQ(dark[1], (TitleBarAttribute{35, 0x001C1A18}));
    const auto light = title_bar_attributes(light_palette.background, true);
    EXPECT_EQ(light[0], (TitleBarAttribute{20, 0}));
    EXPECT_EQ(light[1], (TitleBarAttribute{35, 0x00F1F4F6}));
}

}  // namespace
