#include "shell/printscreen/held.h"

#include <gtest/gtest.h>

#include <vector>

// The listener (the tray's tooltip) hears of a change once, and not of a value
// that is published again unchanged.
TEST(HeldHotkeys, ListenerHearsOfChangesOnly) {
    std::vector<HeldHotkeys> heard;
    listen_to_held_hotkeys([&](const HeldHotkeys& held) { heard.push_back(held); });
    publish_held_hotkeys({.printscreen = false, .active_window = true});
    publish_held_hotkeys({.printscreen = false, .active_window = true});
    publish_printscreen_held(true);
    publish_printscreen_held(true);
    EXPECT_EQ(held_hotkeys(), (HeldHotkeys{.printscreen = true, .active_window = true}));
    publish_printscreen_held(false);
    listen_to_held_hotkeys({});
    publish_held_hotkeys({});
    EXPECT_EQ(heard, (std::vector<HeldHotkeys>{{false, true}, {true, true}, {false, true}}));
    EXPECT_EQ(held_hotkeys(), HeldHotkeys{});
}
