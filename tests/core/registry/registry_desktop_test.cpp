// The Personalize key of the prefix: the test creates it and puts it back.
#include "core/registry/registry.h"

#include <gtest/gtest.h>

#include "core/theme/theme.h"

namespace {

constexpr const wchar_t* personalize = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t* test_key = L"Software\\Zandroval\\RegistryTest";

// Fixture that opens the Personalize key under HKEY_CURRENT_USER with full access, creating it if
// needed, and saves any AppsUseLightTheme value it holds. TearDown writes the saved value back
// with its original type and bytes, or deletes the value when none was there, so the prefix ends
// as it began.
class SystemTheme : public testing::Test {
protected:
    void SetUp() override {
        // Clears the theme variable so that only the registry value decides the palette. The tests
        // that set the variable rely on TearDown to clear it again.
        SetEnvironmentVariableW(L"ZANDROVAL_THEME", nullptr);
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_CURRENT_USER, personalize, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        this->key = RegistryKey(key);
        if (auto value = read_registry_value(key, "AppsUseLightTheme")) saved = std::move(*value);
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"ZANDROVAL_THEME", nullptr);
        if (saved) {
            RegSetValueExW(key.get(), L"AppsUseLightTheme", 0, saved->type, saved->bytes.data(),
                           DWORD(saved->bytes.size()));
        } else {
            RegDeleteValueW(key.get(), L"AppsUseLightTheme");
        }
    }
    // Stores the raw bytes under the given type, so malformed values such as a wrong length or a
    // foreign type can be written as they stand.
    void set(DWORD type, std::vector<std::uint8_t> bytes) {
        ASSERT_EQ(RegSetValueExW(key.get(), L"AppsUseLightTheme", 0, type, bytes.data(), DWORD(bytes.size())),
                  ERROR_SUCCESS);
    }
    RegistryKey key;
    std::optional<RegistryValue> saved;
};

TEST_F(SystemTheme, FollowsAppsUseLightTheme) {
    // A four-byte REG_DWORD with any nonzero byte means light: {0, 2, 0, 0} reads as 512. A
    // big-endian DWORD of 1 also means light. A zero DWORD, a QWORD, a string and a three-byte
    // DWORD all mean dark.
    const struct {
        DWORD type;
        std::vector<std::uint8_t> bytes;
        bool light;
    } cases[] = {
        {REG_DWORD, {0, 0, 0, 0}, false},
        {REG_DWORD, {1, 0, 0, 0}, true},
        {REG_DWORD, {0, 2, 0, 0}, true},
        {REG_DWORD_BIG_ENDIAN, {0, 0, 0, 1}, true},
        {REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, false},
        {REG_SZ, {'1', 0, 0, 0}, false},
        {REG_DWORD, {1, 0, 0}, false},
    };
    for (const auto& c : cases) {
        set(c.type, c.bytes);
        // The message prints the type and the length, because several rows share a type.
        EXPECT_EQ(current_palette(), c.light ? light_palette : dark_palette) << c.type << " " << c.bytes.size();
    }
    // With the value gone there is nothing to read, and the palette falls back to dark.
    RegDeleteValueW(key.get(), L"AppsUseLightTheme");
    EXPECT_EQ(current_palette(), dark_palette);
}

// The variable overrides the registry only when it is exactly "light" or "dark". A capitalised or
// space-led text is ignored, and the stored value decides.
TEST_F(SystemTheme, VariableDecidesOnlyWhenExact) {
    set(REG_DWORD, {0, 0, 0, 0});
    SetEnvironmentVariableW(L"ZANDROVAL_THEME", L"light");
    EXPECT_EQ(current_palette(), light_palette);
    SetEnvironmentVariableW(L"ZANDROVAL_THEME", L"Light");
    EXPECT_EQ(current_palette(), dark_palette);
    set(REG_DWORD, {1, 0, 0, 0});
    SetEnvironmentVariableW(L"ZANDROVAL_THEME", L" dark");
    EXPECT_EQ(current_palette(), light_palette);
    SetEnvironmentVariableW(L"ZANDROVAL_THEME", L"dark");
    EXPECT_EQ(current_palette(), dark_palette);
}

// Works on a scratch key and deletes its whole tree at the end. It covers a value longer than a
// small first buffer, a string, a value type the reader rejects and a name that is not there.
TEST(Registry, ReadsLongAndOddValues) {
    HKEY raw = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, test_key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    RegistryKey key(raw);
    std::vector<std::uint8_t> long_value(3000);
    // The bytes vary along the value (0, 31, 62, ...), so a chunk copied to the wrong offset would
    // not compare equal.
    for (std::size_t i = 0; i < long_value.size(); ++i) long_value[i] = std::uint8_t(i * 31);
    ASSERT_EQ(RegSetValueExW(raw, L"long", 0, REG_BINARY, long_value.data(), DWORD(long_value.size())), ERROR_SUCCESS);
    const auto read = read_registry_value(raw, "long");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->type, DWORD(REG_BINARY));
    EXPECT_EQ(read->bytes, long_value);

    // A string keeps its terminator: nothing is removed or decoded.
    const wchar_t text[] = L"ab";
    // sizeof text is 6 bytes: two UTF-16 units plus the terminator, and the read returns all six.
    ASSERT_EQ(RegSetValueExW(raw, L"text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
    const auto string = read_registry_value(raw, "text");
    ASSERT_TRUE(string);
    EXPECT_EQ(string->bytes, (std::vector<std::uint8_t>{'a', 0, 'b', 0, 0, 0}));

    const std::uint8_t four[4] = {1, 2, 3, 4};
    // Type 12 must come back as ERROR_BAD_FILE_TYPE. The check is skipped when the registry
    // refuses to store that type.
    if (RegSetValueExW(raw, L"odd", 0, 12, four, 4) == ERROR_SUCCESS) {
        EXPECT_EQ(read_registry_value(raw, "odd"), std::unexpected(DWORD(ERROR_BAD_FILE_TYPE)));
    }
    EXPECT_EQ(read_registry_value(raw, "missing"), std::unexpected(DWORD(ERROR_FILE_NOT_FOUND)));
    // Lets go of the test's handle before RegDeleteTreeW removes the scratch key.
    key.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Zandroval\\RegistryTest");
}

// close_registry_key must leave a predefined root such as HKEY_CURRENT_USER usable, yet really
// close an ordinary key. The query succeeds before the close and fails on the same handle after
// it.
TEST(Registry, CloseLeavesPredefinedRootsOpen) {
    close_registry_key(HKEY_CURRENT_USER);
    HKEY raw = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &raw), ERROR_SUCCESS);
    DWORD subkeys = 0;
    EXPECT_EQ(RegQueryInfoKeyW(raw, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    close_registry_key(raw);
    EXPECT_NE(RegQueryInfoKeyW(raw, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
}

}  // namespace
