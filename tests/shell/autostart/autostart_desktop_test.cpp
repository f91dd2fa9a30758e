// "Start with Windows" in the prefix's Run key, through the adapters.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/autostart/autostart.h"
#include "support/desktop_win.h"

namespace {

const wchar_t run_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

struct RunValue {
    DWORD type = 0;
    std::wstring text;
};

// RRF_NOEXPAND returns expandable strings as stored. size is in bytes. Any failure, including a
// missing value, gives nullopt. Building the wstring stops at the first NUL, so a multi-string
// shows only its first item.
std::optional<RunValue> stored() {
    wchar_t buffer[2048] = {};
    DWORD size = sizeof(buffer), type = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, run_key, L"Zandroval", RRF_RT_ANY | RRF_NOEXPAND, &type, buffer, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return RunValue{type, std::wstring(buffer)};
}

class AutostartRegistry : public ::testing::Test {
protected:
    // Creates the Run key in case the prefix lacks it, then removes any leftover value, so each
    // test starts with the key present and the value absent.
    void SetUp() override {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, run_key, 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr);
        RegCloseKey(key);
        RegDeleteKeyValueW(HKEY_CURRENT_USER, run_key, L"Zandroval");
    }
    void TearDown() override { RegDeleteKeyValueW(HKEY_CURRENT_USER, run_key, L"Zandroval"); }
};

}  // namespace

// The expected value is the running executable's full path in quotes, stored as REG_SZ.
TEST_F(AutostartRegistry, OnWritesTheQuotedExecutableOffRemovesIt) {
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    ASSERT_TRUE(set_autostart(true));
    ASSERT_TRUE(set_autostart(true));  // rewrites the same value
    std::optional<RunValue> value = stored();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, DWORD(REG_SZ));
    EXPECT_EQ(value->text, L"\"" + std::wstring(module) + L"\"");
    EXPECT_TRUE(autostart_enabled());
    ASSERT_TRUE(set_autostart(false));
    EXPECT_FALSE(stored());
    EXPECT_FALSE(autostart_enabled());
    // Turning off a value that is already gone still succeeds.
    EXPECT_TRUE(set_autostart(false));  // already off
}

// Values written by other tools: expandable and multi-string values count as on, a DWORD does not,
// and turning on rewrites the value as REG_SZ.
TEST_F(AutostartRegistry, ValueTypesWrittenByOthers) {
    const wchar_t expand[] = L"%SystemRoot%\\x.exe";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, run_key, L"Zandroval", REG_EXPAND_SZ, expand, sizeof(expand)),
              ERROR_SUCCESS);
    EXPECT_TRUE(autostart_enabled());
    const wchar_t multi[] = L"a\0b\0";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, run_key, L"Zandroval", REG_MULTI_SZ, multi, sizeof(multi)),
              ERROR_SUCCESS);
    EXPECT_TRUE(autostart_enabled());
    const DWORD one = 1;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, run_key, L"Zandroval", REG_DWORD, &one, sizeof(one)), ERROR_SUCCESS);
    EXPECT_FALSE(autostart_enabled());
    ASSERT_TRUE(set_autostart(true));
    EXPECT_EQ(stored()->type, DWORD(REG_SZ));
    EXPECT_TRUE(autostart_enabled());
}

TEST_F(AutostartRegistry, MissingRunKeyIsAnError) {
    Status on, off;
    {
        // Both statuses are captured while the key is removed and checked after the block ends.
        RemovedRegistryKey removed(run_key);
        on = set_autostart(true);
        off = set_autostart(false);
    }
    ASSERT_FALSE(on);
    // With the key itself gone, turning on fails with code 2, and turning off fails as well, its
    // message ending in "(os error 2)".
    EXPECT_EQ(on.error().code, 2u);
    ASSERT_FALSE(off);
    EXPECT_TRUE(one_line(off.error()).ends_with("(os error 2)")) << one_line(off.error());
    EXPECT_FALSE(autostart_enabled());
}
