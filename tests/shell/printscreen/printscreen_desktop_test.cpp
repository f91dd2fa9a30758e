// Snipping Tool's PrtScn setting in the prefix's registry, through the adapters
// and the two developer commands.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>

#include "shell/printscreen/printscreen.h"
#include "support/desktop_win.h"
#include "support/process_win.h"

namespace {

const wchar_t keyboard_key[] = L"Control Panel\\Keyboard";
const wchar_t value_name[] = L"PrintScreenKeyForSnippingEnabled";

// Writes the value with any registry type and byte length, so the reader can be fed shapes other
// than a plain DWORD. A failed ASSERT_EQ here leaves only this helper, not the calling test.
void set_raw(DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, keyboard_key, value_name, type, data, size), ERROR_SUCCESS);
}

// The read is restricted to REG_DWORD, so an absent value and a value of any other type both come
// back as nullopt.
std::optional<DWORD> stored_dword() {
    DWORD value = 0, size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, keyboard_key, value_name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// Each test starts and ends with the value deleted, so "missing" is the state every test sees
// first and no test leaks its write into the next.
class PrintScreenRegistry : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteKeyValueW(HKEY_CURRENT_USER, keyboard_key, value_name); }
    void TearDown() override { RegDeleteKeyValueW(HKEY_CURRENT_USER, keyboard_key, value_name); }
};

}  // namespace

// A missing value counts as Snipping Tool owning the key. Each write stores a REG_DWORD of 0 or 1,
// which then reads back as the matching answer.
TEST_F(PrintScreenRegistry, MissingValueMeansOwnedAndWritesRoundTrip) {
    EXPECT_TRUE(snipping_owns_printscreen());
    ASSERT_TRUE(set_snipping_printscreen(false));
    EXPECT_EQ(stored_dword(), std::optional<DWORD>(0));
    EXPECT_FALSE(snipping_owns_printscreen());
    ASSERT_TRUE(set_snipping_printscreen(true));
    EXPECT_EQ(stored_dword(), std::optional<DWORD>(1));
    EXPECT_TRUE(snipping_owns_printscreen());
}

// Only the big-endian DWORD is read for its number. A REG_SZ "0" and a REG_QWORD 0 are both still
// taken as owned.
TEST_F(PrintScreenRegistry, ValuesOfOtherShapesAreRead) {
    const BYTE big_endian_one[4] = {0, 0, 0, 1};
    set_raw(REG_DWORD_BIG_ENDIAN, big_endian_one, 4);
    EXPECT_TRUE(snipping_owns_printscreen());
    const BYTE big_endian_zero[4] = {0, 0, 0, 0};
    set_raw(REG_DWORD_BIG_ENDIAN, big_endian_zero, 4);
    EXPECT_FALSE(snipping_owns_printscreen());
    const wchar_t zero_text[] = L"0";
    set_raw(REG_SZ, zero_text, sizeof(zero_text));
    EXPECT_TRUE(snipping_owns_printscreen());
    const ULONGLONG zero64 = 0;
    set_raw(REG_QWORD, &zero64, sizeof(zero64));
    EXPECT_TRUE(snipping_owns_printscreen());
}

TEST_F(PrintScreenRegistry, GiveBackWithoutTheKeyWritesOne) {
    give_back_printscreen();
    EXPECT_EQ(stored_dword(), std::optional<DWORD>(1));
}

// register_printscreen_hotkey registers PrtScn on this test's thread, so take_over_printscreen
// must release that hold before its own registration can succeed.
TEST_F(PrintScreenRegistry, TakeOverHoldsTheKeyAndClearsTheSetting) {
    ASSERT_TRUE(register_printscreen_hotkey());
    take_over_printscreen();  // already held by this thread: released and taken again
    EXPECT_EQ(stored_dword(), std::optional<DWORD>(0));
    // Held again: a second registration fails.
    EXPECT_FALSE(register_printscreen_hotkey());
    // Giving back releases this thread's hold, so the registration below succeeds again. The key
    // is then released by hand so that later tests can register it.
    give_back_printscreen();
    EXPECT_TRUE(register_printscreen_hotkey());
    UnregisterHotKey(nullptr, 2);
}

// Each command runs as a separate process against the same registry, and reports on stderr with
// exit code 0 on success.
TEST_F(PrintScreenRegistry, CommandsReportWritesAndFailures) {
    ProcessResult take = run_process(zandroval_exe(), {L"--take-printscreen"});
    EXPECT_EQ(take.exit_code, 0u);
    EXPECT_EQ(take.stderr_text,
              "PrtScn unbound from Snipping Tool. Zandroval will grab it while running. Undo: zandroval "
              "--restore-printscreen\n");
    EXPECT_EQ(stored_dword(), std::optional<DWORD>(0));
    ProcessResult restore = run_process(zandroval_exe(), {L"--restore-printscreen"});
    EXPECT_EQ(restore.exit_code, 0u);
    EXPECT_EQ(restore.stderr_text, "PrtScn re-bound to Snipping Tool.\n");
    EXPECT_EQ(stored_dword(), std::optional<DWORD>(1));

    // Without the key neither command can write; both fail the same way.
    RemovedRegistryKey removed(keyboard_key);
    for (const wchar_t* command : {L"--take-printscreen", L"--restore-printscreen"}) {
        ProcessResult failed = run_process(zandroval_exe(), {command});
        EXPECT_EQ(failed.exit_code, 1u) << failed.stderr_text;
        // Only the first 62 characters and the ending are compared, which leaves the middle of the
        // system's message free to vary. "os error 2" is ERROR_FILE_NOT_FOUND for the missing key.
        EXPECT_EQ(failed.stderr_text.substr(0, 62),
                  "Error: open HKCU Control Panel\\Keyboard\n\nCaused by:\n    File n");
        EXPECT_TRUE(failed.stderr_text.ends_with("(os error 2)\n")) << failed.stderr_text;
    }
}
