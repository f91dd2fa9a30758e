/*
 * Tests parse_once_options through a wrapper that always passes the same foreground window and a
 * title lookup that knows one window. One table checks the target, pick, overlay and tweak read
 * from valid operands. The other table checks the one-line error for each rejected operand list.
 */
#include "shell/main/once.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const WindowHandle foreground{11};
const WindowHandle notes{22};

// Only the exact title "note" is found; any other title gives no window, which is how the error
// table reaches its "no visible window" case.
std::optional<WindowHandle> find(std::string_view title) {
    if (title == "note") return notes;
    return std::nullopt;
}

// Every case starts from the foreground handle 11, so a target of 11 in a result means no --window
// took effect.
Result<OnceOptions> parse(std::vector<std::string> operands) { return parse_once_options(operands, foreground, find); }

TEST(OnceOptions, ValidOperands) {
    struct Case {
        std::vector<std::string> operands;
        WindowHandle target;
        std::optional<std::size_t> pick;
        bool overlay, tweak;
    };
    // Picks are 1-based on input and 0-based in the result, with "0" and "1" both giving 0: "+7"
    // becomes 6 and the largest 64-bit value becomes one less. A repeated --pick keeps the last
    // one, so "3" then "2" gives 1.
    const Case cases[] = {
        {{}, foreground, {}, false, false},
        {{"--pick", "1"}, foreground, 0, false, false},
        {{"--pick", "0"}, foreground, 0, false, false},
        {{"--pick", "+7"}, foreground, 6, false, false},
        {{"--pick", "18446744073709551615"}, foreground, std::size_t(18446744073709551614u), false, false},
        {{"--window", "note", "--pick", "2"}, notes, 1, false, false},
        {{"--pick", "3", "--pick", "2", "--overlay", "--tweak"}, foreground, 1, true, true},
    };
    for (const Case& c : cases) {
        Result<OnceOptions> options = parse(c.operands);
        ASSERT_TRUE(options) << one_line(options.error());
        EXPECT_EQ(options->target, c.target);
        EXPECT_EQ(options->pick, c.pick);
        EXPECT_EQ(options->overlay, c.overlay);
        EXPECT_EQ(options->tweak, c.tweak);
    }
}

TEST(OnceOptions, ParseErrors) {
    struct Case {
        std::vector<std::string> operands;
        const char* error;
    };
    // Number errors carry their cause after a colon: a lone sign, a minus or a leading space is an
    // invalid digit, and one past the 64-bit maximum is too large. Quotes inside a title come back
    // escaped with backslashes.
    const Case cases[] = {
        {{"--window"}, "--window needs a title substring"},
        {{"--pick"}, "--pick needs a number"},
        {{"--pick", ""}, "--pick needs a number: cannot parse integer from empty string"},
        {{"--pick", "x"}, "--pick needs a number: invalid digit found in string"},
        {{"--pick", "+"}, "--pick needs a number: invalid digit found in string"},
        {{"--pick", "-1"}, "--pick needs a number: invalid digit found in string"},
        {{"--pick", " 1"}, "--pick needs a number: invalid digit found in string"},
        {{"--pick", "18446744073709551616"}, "--pick needs a number: number too large to fit in target type"},
        {{"--frobnicate"}, "unknown flag \"--frobnicate\""},
        {{"--pick", "1", "-h"}, "unknown flag \"-h\""},
        // The lookup happens while the options are read, even with --overlay.
        {{"--overlay", "--window", "Nothing \"here\""}, "no visible window matching \"Nothing \\\"here\\\"\""},
    };
    for (const Case& c : cases) {
        Result<OnceOptions> options = parse(c.operands);
        ASSERT_FALSE(options) << c.error;
        EXPECT_EQ(one_line(options.error()), c.error);
    }
}

}  // namespace
