// The keyboard query over the layouts this system offers. Wine has the US layout
// only, whose AltGr+S types nothing, so here Ctrl+Alt+S is registered.
#include "shell/main/keyboard_query_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

TEST(KeyboardQuery, TheUsLayoutLeavesCtrlAltSToTheHotkey) {
    KeyboardQuery keyboard = system_keyboard_query();
    std::vector<std::uintptr_t> layouts = keyboard.layouts();
    ASSERT_FALSE(layouts.empty());
    // The low word of a layout handle is its language: 0409, US English.
    auto us = std::find_if(layouts.begin(), layouts.end(), [](std::uintptr_t l) { return (l & 0xFFFF) == 0x0409; });
    ASSERT_NE(us, layouts.end());
    for (std::uintptr_t layout : layouts) {
        CtrlAltSAnswer answer = keyboard.ctrl_alt_s(layout);
        EXPECT_FALSE(types_a_character(answer)) << std::hex << layout << ": " << std::dec << answer.result;
        EXPECT_LE(answer.units.size(), std::size_t(std::max(answer.result, 0)));
    }
    EXPECT_FALSE(altgr_s_types_a_letter(keyboard));

    // Without Ctrl and Alt the same translation types "s": a zero answer above
    // comes from the layout, not from a call that cannot translate at all.
    BYTE state[256]{};
    wchar_t typed[4]{};
    HKL us_layout = reinterpret_cast<HKL>(*us);
    EXPECT_EQ(ToUnicodeEx('S', MapVirtualKeyExW('S', MAPVK_VK_TO_VSC, us_layout), state, typed, 4, 4, us_layout), 1);
    EXPECT_EQ(typed[0], L's');
}
