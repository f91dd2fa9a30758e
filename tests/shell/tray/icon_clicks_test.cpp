/*
 * Checks that the icon click filter turns the notification icon's mouse events into one capture
 * per click or double click, and into a menu on a right-button up. Each case feeds a fresh filter
 * its events in order, so the filter's state carries from event to event within a case only.
 */
#include "shell/tray/icon_clicks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr auto N = IconClickAction::nothing, C = IconClickAction::capture, M = IconClickAction::menu;
constexpr std::uint32_t down = icon_left_down, up = icon_left_up, dbl = icon_left_double_click,
                        right_up = icon_right_up, move = 0x200;

}  // namespace

TEST(IconClicks, OneCapturePerClickOrDoubleClick) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> events;
        std::vector<IconClickAction> actions;
    };
    // The up that follows a double click is swallowed, and a new down ends that swallowing, which
    // is why losing that up still lets the next click capture.
    const Case cases[] = {
        {"a click", {down, up}, {N, C}},
        {"a double click", {down, up, dbl, up}, {N, C, N, N}},
        {"a click after a double click", {down, up, dbl, up, down, up}, {N, C, N, N, N, C}},
        {"two double clicks", {down, up, dbl, up, down, up, dbl, up}, {N, C, N, N, N, C, N, N}},
        // The pointer left the icon before the double click's up.
        {"a double click's up lost", {down, up, dbl, down, up}, {N, C, N, N, C}},
        {"moves change nothing", {down, move, up, dbl, move, up}, {N, N, C, N, N, N}},
        {"a right click", {right_up}, {M}},
    };
    for (const Case& c : cases) {
        IconClickFilter filter;
        std::vector<IconClickAction> actions;
        for (std::uint32_t event : c.events) actions.push_back(icon_click_action(filter, event));
        EXPECT_EQ(actions, c.actions) << c.what;
    }
}
