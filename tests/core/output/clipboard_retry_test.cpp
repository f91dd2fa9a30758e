#include "core/output/clipboard_retry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t access_denied = 5;
constexpr std::uint32_t invalid_window_handle = 1400;

Error open_error(std::uint32_t code) {
    return make_platform_error(fmt::format("error {} (os error {})", code, code), ErrorCodeKind::Win32, code);
}

// A clipboard whose answers follow a script over the time since the first try; a
// fake clock that only the sleeps (and, when asked, the tries themselves) advance.
struct FakeClipboard {
    // The code OpenClipboard fails with at a time since the first try, 0 to open.
    std::function<std::uint32_t(std::chrono::nanoseconds)> answer_at;
    std::chrono::nanoseconds try_takes{0};
    std::chrono::nanoseconds clock{0};
    std::vector<std::chrono::nanoseconds> tries;  // when each try began
    std::vector<std::chrono::nanoseconds> sleeps;

    Status run() {
        const ClipboardRetryTiming timing{
            .now = [this] { return clock; },
            .sleep =
                [this](std::chrono::nanoseconds d) {
                    sleeps.push_back(d);
                    clock += d;
                },
        };
        return open_clipboard_retrying(
            [this]() -> Status {
                tries.push_back(clock);
                const std::uint32_t code = answer_at(clock);
                clock += try_takes;
                if (code != 0) return fail(open_error(code));
                return {};
            },
            timing);
    }
};

TEST(ClipboardRetry, TriesAgainOnlyWhileAnotherProgramHoldsItAndAtMostOneSecond) {
    struct Case {
        const char* what;
        std::function<std::uint32_t(std::chrono::nanoseconds)> answer_at;
        std::chrono::nanoseconds try_takes;
        std::uint32_t failure;  // 0: opened
        std::size_t tries;
        std::chrono::nanoseconds last_try;
    };
    const Case cases[] = {
        {"opens at once", [](auto) { return 0u; }, 0ns, 0, 1, 0ms},
        {"released after 300 ms", [](auto t) { return t < 300ms ? access_denied : 0u; }, 0ns, 0, 13, 300ms},
        // Every 25 ms from 0 to 1000 ms: 41 tries, the last at the limit.
        {"never released", [](auto) { return access_denied; }, 0ns, access_denied, 41, 1000ms},
        {"another error", [](auto) { return invalid_window_handle; }, 0ns, invalid_window_handle, 1, 0ms},
        {"held, then another error", [](auto t) { return t < 100ms ? access_denied : invalid_window_handle; }, 0ns,
         invalid_window_handle, 5, 100ms},
        // The second counts from the first try, the time inside the calls included.
        {"slow tries", [](auto) { return access_denied; }, 400ms, access_denied, 3, 850ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeClipboard clipboard;
        clipboard.answer_at = c.answer_at;
        clipboard.try_takes = c.try_takes;
        const Status opened = clipboard.run();
        ASSERT_EQ(clipboard.tries.size(), c.tries);
        EXPECT_EQ(clipboard.tries.back(), c.last_try);
        for (std::size_t i = 1; i < clipboard.tries.size(); ++i)
            EXPECT_LE(clipboard.tries[i] - clipboard.tries[i - 1] - c.try_takes, 25ms) << i;
        EXPECT_EQ(clipboard.sleeps.size(), c.tries - 1);
        if (c.failure == 0) {
            EXPECT_TRUE(opened);
            continue;
        }
        ASSERT_FALSE(opened);
        // The last answer itself, with its code and message.
        EXPECT_EQ(opened.error().code_kind, ErrorCodeKind::Win32);
        EXPECT_EQ(opened.error().code, c.failure);
        EXPECT_EQ(one_line(opened.error()), one_line(open_error(c.failure)));
    }
}

TEST(ClipboardRetry, OnlyAWin32AccessDeniedMeansHeld) {
    EXPECT_TRUE(is_clipboard_held(open_error(access_denied)));
    EXPECT_FALSE(is_clipboard_held(open_error(invalid_window_handle)));
    // E_ACCESSDENIED, or a plain text, is no clipboard answer.
    EXPECT_FALSE(is_clipboard_held(make_platform_error("denied", ErrorCodeKind::HResult, access_denied)));
    EXPECT_FALSE(is_clipboard_held(make_error("open clipboard")));
}

}  // namespace
