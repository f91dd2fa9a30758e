/*
 * Tests the autostart logic that runs without the registry: the bytes stored as the run value,
 * which stored value types count as enabled, and set_autostart driven through an AutostartStore of
 * callbacks. FakeRunKey backs that store with scripted results and records the bytes written and
 * the number of deletes, so each case checks both the returned Status and the side effects.
 */
#include "shell/autostart/autostart.h"

#include <gtest/gtest.h>

#include <optional>

TEST(Autostart, RunValueHoldsTheQuotedPathsExactUnits) {
    // A lone surrogate stays as it is: replacing it would name another file.
    const std::u16string path = u"C:\\Z\u00e9\xD800\\zandroval.exe";
    std::vector<std::uint8_t> bytes = run_value_bytes(path);
    // Each UTF-16 unit is stored low byte first: é becomes 0xE9, 0, and the lone surrogate 0xD800
    // becomes 0x00, 0xD8.
    std::vector<std::uint8_t> expected = {'"', 0, 'C', 0, ':', 0, '\\', 0, 'Z', 0, 0xE9, 0, 0x00, 0xD8, '\\', 0};
    for (char c : std::string("zandroval.exe")) {
        expected.push_back(std::uint8_t(c));
        expected.push_back(0);
    }
    // The closing quote is followed by a two-byte NUL terminator.
    expected.insert(expected.end(), {'"', 0, 0, 0});
    EXPECT_EQ(bytes, expected);
    // An empty path still gives both quotes and the terminator.
    EXPECT_EQ(run_value_bytes(u""), (std::vector<std::uint8_t>{'"', 0, '"', 0, 0, 0}));
}

TEST(Autostart, TextTypesCountAsOn) {
    const std::pair<std::uint32_t, bool> cases[] = {{0, false}, {1, true},  {2, true}, {3, false},
                                                    {4, false}, {5, false}, {7, true}, {11, false}};
    // Of the type numbers listed, only 1, 2 and 7 count as on.
    for (auto [type, on] : cases) EXPECT_EQ(autostart_value_counts(type), on) << type;
}

namespace {

// Builds an error shaped like the platform adapter's, with the message "text (os error code)" and
// a Win32 code.
Error win32(std::uint32_t code, const char* text) {
    return make_platform_error(fmt::format("{} (os error {})", text, code), ErrorCodeKind::Win32, code);
}

struct FakeRunKey {
    // By default the path lookup, the write and the delete all succeed.
    Result<std::u16string> path = std::u16string(u"C:\\z.exe");
    Status write_result;
    Status delete_result;
    std::optional<std::vector<std::uint8_t>> written;
    int deletes = 0;

    AutostartStore store() {
        return {
            .executable_path = [this] { return path; },
            .write_value =
                [this](std::span<const std::uint8_t> bytes) {
                    written.emplace(bytes.begin(), bytes.end());
                    return write_result;
                },
            .delete_value =
                [this] {
                    ++deletes;
                    return delete_result;
                },
        };
    }
};

}  // namespace

TEST(Autostart, OffTreatsOnlyAMissingValueAsAlreadyOff) {
    struct Case {
        Status deleted;
        std::optional<std::string> error;
    };
    // Only a Win32 code 2 counts as already off. Code 5, and a "file not found" message that has
    // no platform code, both fail with their message and code unchanged.
    const Case cases[] = {
        {{}, std::nullopt},
        {fail(win32(2, "The system cannot find the file specified.")), std::nullopt},
        {fail(win32(5, "Access is denied.")), "Access is denied. (os error 5)"},
        {fail(make_error("file not found")), "file not found"},  // no platform code: a real failure
    };
    for (const Case& c : cases) {
        FakeRunKey key;
        key.delete_result = c.deleted;
        Status result = set_autostart(false, key.store());
        // Turning off deletes exactly once and never writes.
        EXPECT_EQ(key.deletes, 1);
        EXPECT_FALSE(key.written);
        if (c.error) {
            ASSERT_FALSE(result);
            EXPECT_EQ(one_line(result.error()), *c.error);
            EXPECT_EQ(result.error().code, c.deleted.error().code);
        } else {
            EXPECT_TRUE(result);
        }
    }
}

TEST(Autostart, OnWritesThePathOrReturnsTheFailure) {
    FakeRunKey key;
    ASSERT_TRUE(set_autostart(true, key.store()));
    // Turning on writes the run_value_bytes of the executable path and never deletes.
    EXPECT_EQ(key.written, run_value_bytes(u"C:\\z.exe"));
    EXPECT_EQ(key.deletes, 0);

    FakeRunKey no_path;
    // A failed path lookup is returned with its code 122, and nothing is written.
    no_path.path = fail(win32(122, "The data area passed to a system call is too small."));
    Status result = set_autostart(true, no_path.store());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, 122u);
    EXPECT_FALSE(no_path.written);

    FakeRunKey denied;
    // A failed write is passed through with its message unchanged.
    denied.write_result = fail(win32(5, "Access is denied."));
    result = set_autostart(true, denied.store());
    ASSERT_FALSE(result);
    EXPECT_EQ(one_line(result.error()), "Access is denied. (os error 5)");
}
