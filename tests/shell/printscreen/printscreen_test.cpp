/*
 * Tests the PrtScn logic without touching the registry or real hotkeys. snipping_owns_value
 * decides ownership from a raw value's type number and bytes. The takeover and give-back run
 * against FakeHotkey, whose lambdas append each call to a log, so the exact order of writes,
 * releases, registrations and sleeps can be compared.
 */
#include "shell/printscreen/printscreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(PrintScreen, ValueTypesAndLengths) {
    struct Case {
        std::uint32_t type;
        std::vector<std::uint8_t> bytes;
        bool owns;
    };
    // Types 4 and 5 are REG_DWORD and REG_DWORD_BIG_ENDIAN. Only a 4-byte value of one of them is
    // read, and it is owned when non-zero. Any other type or length counts as owned.
    const Case cases[] = {
        {4, {0, 0, 0, 0}, false},
        {4, {1, 0, 0, 0}, true},
        {4, {0, 0, 0, 1}, true},  // little-endian 0x01000000
        {5, {0, 0, 0, 1}, true},
        {5, {0, 0, 0, 0}, false},
        {4, {0, 0, 0, 0, 0, 0, 0, 0}, true},  // 8 bytes: cannot be told
        {4, {0, 0}, true},
        {11, {0, 0, 0, 0}, true},   // REG_QWORD-typed 4 bytes
        {1, {'0', 0, 0, 0}, true},  // REG_SZ "0"
        {3, {0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(snipping_owns_value(c.type, c.bytes), c.owns) << c.type;
}

namespace {

struct FakeHotkey {
    int free_after = 0;  // registrations that fail before one succeeds
    bool held_by_us = false;
    bool write_ok = true;
    std::vector<std::string> log;

    PrintScreenOps ops() {
        return {
            .set_snipping = [this](bool on) -> Status {
                log.push_back(fmt::format("set {}", on));
                if (!write_ok) return fail("write PrintScreenKeyForSnippingEnabled");
                return {};
            },
            .register_hotkey =
                [this] {
                    log.push_back("register");
                    // A thread's second registration of a key it holds fails.
                    if (held_by_us || free_after-- > 0) return false;
                    held_by_us = true;
                    return true;
                },
            .unregister_hotkey =
                [this] {
                    log.push_back("unregister");
                    held_by_us = false;
                },
            .sleep = [this](std::chrono::milliseconds ms) { log.push_back(fmt::format("sleep {}", ms.count())); },
        };
    }
};

}  // namespace

TEST(PrintScreen, TakeOverWhileHoldingTheKeyIsImmediate) {
    FakeHotkey fake;
    fake.held_by_us = true;
    EXPECT_TRUE(take_over_printscreen(fake.ops()));
    // The setting is written first. Because the key is already held, unregister then register
    // succeeds at once, with no sleep.
    EXPECT_EQ(fake.log, (std::vector<std::string>{"set false", "unregister", "register"}));
    EXPECT_TRUE(fake.held_by_us);
}

// With 1000 failures in store, all 20 registrations fail and each is followed by a 100 ms sleep,
// about 2 s in all. In the second run the third try succeeds and no sleep follows it.
TEST(PrintScreen, TakeOverRetriesTwentyTimesSleepingAfterEachFailure) {
    FakeHotkey fake;
    fake.free_after = 1000;
    fake.write_ok = false;  // the write's error is dropped; the attempts still run
    EXPECT_FALSE(take_over_printscreen(fake.ops()));
    std::vector<std::string> expected = {"set false", "unregister"};
    for (int i = 0; i < 20; ++i) {
        expected.push_back("register");
        expected.push_back("sleep 100");
    }
    EXPECT_EQ(fake.log, expected);

    FakeHotkey later;
    later.free_after = 2;
    EXPECT_TRUE(take_over_printscreen(later.ops()));
    EXPECT_EQ(later.log, (std::vector<std::string>{"set false", "unregister", "register", "sleep 100", "register",
                                                   "sleep 100", "register"}));
}

// The release comes before the write, and a failing write still leaves the key released. give_back
// returns nothing to report the failure.
TEST(PrintScreen, GiveBackReleasesThenWrites) {
    FakeHotkey fake;
    fake.held_by_us = true;
    fake.write_ok = false;
    give_back_printscreen(fake.ops());
    EXPECT_EQ(fake.log, (std::vector<std::string>{"unregister", "set true"}));
    EXPECT_FALSE(fake.held_by_us);
}
