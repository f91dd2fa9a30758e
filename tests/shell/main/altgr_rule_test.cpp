/*
 * Checks altgr_s_types_a_letter, which decides whether Ctrl+Alt+S is left free, against keyboards
 * faked from a map of per-layout answers. Each case pairs an answer, a count and UTF-16 units as
 * ToUnicodeEx gives them for S, with the expected decision. By the table, a layout counts when its
 * answer is a dead key, or when any unit within the count is not a control character. Units past
 * the count are ignored, and with no layouts at all the key is not left free.
 */
#include "shell/main/altgr_rule.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// The values serve only as layout keys. The map orders them ascending, so `us` is listed before
// `polish`.
constexpr std::uintptr_t us = 0x04090409, polish = 0x04150415;

// What ToUnicodeEx answers for S with Ctrl and Alt down, layout by layout.
struct FakeKeyboard {
    // The answer for each layout. Listing a layout not in the map makes ctrl_alt_s throw
    // std::out_of_range from at().
    std::map<std::uintptr_t, CtrlAltSAnswer> answers;

    // Both lambdas capture this, so the returned query must not outlive the FakeKeyboard.
    KeyboardQuery query() {
        return {
            .layouts =
                [this] {
                    std::vector<std::uintptr_t> layouts;
                    for (const auto& [layout, answer] : answers) layouts.push_back(layout);
                    return layouts;
                },
            .ctrl_alt_s = [this](std::uintptr_t layout) { return answers.at(layout); },
        };
    }
};

}  // namespace

TEST(AltGrRule, LeavesCtrlAltSFreeWhenAnyLayoutTypesACharacter) {
    struct Case {
        const char* name;
        std::map<std::uintptr_t, CtrlAltSAnswer> answers;
        bool left_free;
    };
    const Case cases[] = {
        {"US alone: nothing for Ctrl+Alt+S", {{us, {0, u""}}}, false},
        {"US beside Polish, whose AltGr+S types \u015b", {{us, {0, u""}}, {polish, {1, u"\u015b"}}}, true},
        {"a dead key", {{us, {0, u""}}, {polish, {-1, u"\u00b4"}}}, true},
        {"the Ctrl+S control character", {{us, {1, u"\x13"}}}, false},
        {"DEL and a C1 control character", {{us, {2, u"\x7f\u0085"}}}, false},
        {"a letter after a control character", {{us, {2, u"\x13s"}}}, true},
        {"a letter outside the basic plane", {{polish, {2, u"\U0001d42c"}}}, true},
        {"units beyond the result are leftovers", {{us, {1, u"\x13s"}}}, false},
        {"U+00A0 is no control character", {{us, {1, u"\u00a0"}}}, true},
        {"no layouts at all", {}, false},
    };
    // Each case gets a fresh keyboard. The case name tags any failing expectation.
    for (const Case& c : cases) {
        FakeKeyboard keyboard{.answers = c.answers};
        EXPECT_EQ(altgr_s_types_a_letter(keyboard.query()), c.left_free) << c.name;
    }
}
